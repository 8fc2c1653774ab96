// The way into the conversion of a mind map to a presentation.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/pages/kvireosketcherysubpage.h"
#include "core/services/account.h"
#include "mindtoppt/kmindconvertpptdlg.h"
#include "mindtoppt/kmindconvertpptmgr.h"
#include "mindtoppt/kwebmindconvertpptdlg.h"

namespace {

QString diagramName(const KVireoSketcheryPage &page)
{
    const KVireoSubPages *tabs = page.subPages();
    const auto *tab = qobject_cast<KVireoSketcherySubPage *>(tabs ? tabs->current() : nullptr);
    return tab ? tab->getSketcheryFileName() : QString();
}

} // namespace

void KVireoSketcheryAPI::openConvertToPptDlg(KxWebViewJSContext &context)
{
    showMindConvertPptDlg(context.getValue("params").toMap());
    answer(context, okAnswer({{"message", "success"}}));
}

void KVireoSketcheryAPI::showMindConvertPptDlg(const QVariantMap &params)
{
    if (!m_page)
        return;
    KMindConvertPptMgr *manager = KMindConvertPptMgr::instance();
    if (manager->hasAiEntryObject())
        openMindConvertPptDlg(params);
    else
        manager->runWhenAiEntryReady(this, [this, params] { openMindConvertPptDlg(params); });
}

void KVireoSketcheryAPI::openMindConvertPptDlg(const QVariantMap &params)
{
    if (!m_page)
        return;
    KMindConvertPptMgr *manager = KMindConvertPptMgr::instance();
    if (!manager->canOpenWebMind2PptDlg()) {
        openNativeConvertDialog();
    } else if (manager->isAigcBoxRunning()) {
        manager->showToast(tr("Slidra aigc is running, please wait it to end and try again"),
                           m_page, Qt::AlignTop);
    } else {
        openWebConvertDialog(params);
    }
}

void KVireoSketcheryAPI::openWebConvertDialog(QVariantMap params)
{
    if (!m_converter.webDialog) {
        params.insert({{"encryptedSession", m_page->encryptedSession()},
                       {"fileId", m_page->fileId()},
                       {"groupId", m_page->groupId()},
                       {"parentId", m_page->parentId()},
                       {"userId", storeUserId()}});
        m_converter.webDialog = new KWebMindConvertPptDlg(
            m_page, "kwebmindconvertppt", "entry.html", {{"window.__SKETCHERY__", params}});
    }
    m_converter.webDialog->loadEntryUrl();
}

void KVireoSketcheryAPI::openNativeConvertDialog()
{
    QPointer<KMindConvertPptDlg> &dialog = m_converter.nativeDialog;
    if (!dialog) {
        dialog =
            new KMindConvertPptDlg(m_page, m_page->encryptedSession(), m_page->fileId(),
                                   m_page->groupId(), m_page->parentId(), diagramName(*m_page));
        connect(dialog, &KMindConvertPptDlg::sigOpenOfficeFile, this,
                &KVireoSketcheryAPI::onOpenOfficeFile);
        dialog->loadConvertPage();
    }
    dialog->show();
}
