// What the page is asked to open, and which address it loads for that.

#include "core/pages/kvireosketcherypage.h"

#include "bridge/kvireosketcheryapi.h"
#include "core/pages/diagramurls.h"
#include "core/pages/kvireobrowserpageloadingwidget.h"
#include "core/services/account.h"
#include "core/services/kfunctionsingleslot.h"
#include "core/services/reporting.h"
#include "core/services/shellqueries.h"
#include "service/kencryptedsessionmgr.h"
#include "service/kvireosketcheryhelper.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>
#include <zeb/settings.h>

using namespace std::chrono_literals;

namespace {

void bringToFront(KVireoMainWindow &window)
{
    window.showToFront(true, true, false);
}

} // namespace

KVireoSketcheryPage::KVireoSketcheryPage(QWidget *parent)
    : KVireoBrowserPageBase(parent, kPageName, KxWebViewContainer::Chromium, kBrowserId, 0)
{
    setNeedUpdateCookies(true);
    if (accountSdk()) {
        connect(accountSdk(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &KVireoSketcheryPage::onCurrentAccountChanged);
    }
    // The helper signals to all pages at once, so the slots pick out their own answer by file id.
    connect(KVireoSketcheryHelper::instance(), &KVireoSketcheryHelper::updateSketcheryUrl, this,
            &KVireoSketcheryPage::onGetSketcheryUrl);
    // A request can fail before there is a browser.
    connect(KVireoSketcheryHelper::instance(), &KVireoSketcheryHelper::updateSketcheryUrlFailed,
            this, &KVireoSketcheryPage::onUpdateSketcheryUrlFailed);
    // The dialogs and the document application get this copy: never one of another user.
    connect(KEncryptedSessionMgr::instance(), &KEncryptedSessionMgr::sessionForgotten, this,
            [this] { m_encryptedSession.clear(); });
    setProperty("alwaysSetCurrentPage", false);
}

// A subclass for another kind must answer with it: kindName() and the PPT conversion go by this
// value.
KVireoPluginWidget::WidgetType KVireoSketcheryPage::widgetType() const
{
    return SketcheryFlow;
}

QString KVireoSketcheryPage::pageTitle() const
{
    return tr("Sketchery");
}

QString KVireoSketcheryPage::defaultUrl() const
{
    // Worked out once and kept for the life of the process, so a later change of the service
    // domain does not show here.
    static const QString url = flowchartsUrl();
    return url;
}

QString KVireoSketcheryPage::kindName() const
{
    return widgetType() == SketcheryFlow ? "flow" : "mind";
}

// Ids absent from the parameters keep their earlier values, while the source is overwritten even
// by an empty one. The converter request is only noted here; openConvertPptDeferred acts on it.
void KVireoSketcheryPage::applyPageParams(const KVireoPageParams &params)
{
    m_collectSource = params.source;
    m_fileId = params.values.value("fileId", m_fileId).toString();
    m_groupId = params.values.value("groupId", m_groupId).toString();
    if (params.values.value("action") == "openConvertPPT" && widgetType() == SketcheryMind) {
        m_openConverter = true;
        m_openPosition = params.values.value("openPosition", params.source).toString();
    }
}

// Takes either a JSON object or plain ids joined by '&'. JSON replaces each field read here, and
// an absent key clears it. Plain ids touch only what they name: "12&34" sets file 12 and group 34
// and keeps the parent, and "12" alone keeps the group too. Empty text changes nothing but the raw
// copy, which handOverTo passes on.
void KVireoSketcheryPage::parseOpenParam(const QString &text)
{
    m_rawOpenParam = text;
    const QJsonObject json = JsonHelper::convertStringToQJson(text);
    if (!json.isEmpty()) {
        m_fileId = json["fileid"].toString();
        m_groupId = json["groupid"].toString();
        m_parentId = json["parentid"].toString();
        m_source = json["source"].toString();
        m_action = json["action"].toString();
        m_newPage = json["newPage"].toBool();
        m_companyId = json["companyid"].toInt();
    } else if (!text.isEmpty()) {
        const QStringList ids = text.split('&');
        m_fileId = ids.first();
        m_groupId = ids.value(1, m_groupId);
        m_parentId = ids.value(2, m_parentId);
    }
}

bool KVireoSketcheryPage::openDocuments(const QStringList &params, const QVariantList &arguments,
                                        ProxyStrategy strategy, KVireoSubPage *subPage,
                                        const QVariantMap &options, bool /*activate*/)
{
    if (params.isEmpty())
        return true;
    // Only the first two parameters count: {"12", "34"} is parsed as "12&34", and a single JSON
    // text passes unchanged.
    parseOpenParam(params.mid(0, 2).join('&'));
    // False also when another page has taken over the diagram; then nothing more is to be loaded
    // here, and the request counts as handled.
    if (!newDocument({}, arguments, strategy, subPage, options))
        return true;

    // Comes before load(): the flag it sets keeps setupBrowser from asking for the address a
    // second time.
    requestEditorUrl();
    load();
    if (KVireoMainWindow *window = mainWindow()) {
        window->centralArea()->setCurrentPage(this);
        bringToFront(*window);
    }
    return true;
}

bool KVireoSketcheryPage::openDocumentRecords(const QVector<KVireoOpenRecord> &records,
                                              ProxyStrategy strategy, KVireoSubPage *subPage)
{
    if (records.isEmpty())
        return false;
    const KVireoOpenRecord &record = records.first();
    parseOpenParam(record.params["fileid"].toString() + '&' + record.params["groupid"].toString());

    const QVariantList arguments{record.itemId, record.title};
    if (m_fileId.isEmpty()) {
        loadOrKeep(defaultUrl());
        newDocument({}, arguments, strategy, subPage, {});
    } else {
        // Given the file id alone, the parsing there keeps the group that was read above.
        openDocuments({m_fileId}, arguments, strategy, subPage, {}, false);
    }
    return true;
}

bool KVireoSketcheryPage::newDocument(const QString &fileName, const QVariantList &arguments,
                                      ProxyStrategy strategy, KVireoSubPage *subPage,
                                      const QVariantMap &options)
{
    // A diagram is not opened twice: if another page has it, this one closes and returns false.
    // For an empty id nothing is searched, so a page without a diagram goes on.
    if (activateOpenedPage(m_fileId)) {
        close();
        return false;
    }
    if (!KVireoBrowserPageBase::newDocument(fileName, arguments, strategy, subPage, options)) {
        reportFunctionError("newDocument error");
        return false;
    }
    const QList<KVireoSubPage *> tabs = subPages()->all();
    if (arguments.size() >= 2 && !tabs.isEmpty()) {
        tabs.last()->setWorkAreaItemId(arguments[0].toString());
        tabs.last()->setWindowTitle(arguments[1].toString());
    }
    return true;
}

bool KVireoSketcheryPage::activateOpenedPage(const QString &fileId)
{
    if (fileId.isEmpty())
        return false;
    for (KVireoMainWindow *window : allMainWindows()) {
        for (KVireoPage *page : window->centralArea()->pages()) {
            // This page carries the same file id already and would otherwise find itself.
            if (page == this || !handOverTo(page, fileId))
                continue;
            window->centralArea()->setCurrentPage(page);
            if (KVireoSubPage *tab = page->initialSubPage())
                tab->activate({}, true);
            bringToFront(*window);
            return true;
        }
    }
    return false;
}

/// True when the other page shows that diagram. One of ours then takes over what this one was to
/// do.
bool KVireoSketcheryPage::handOverTo(KVireoPage *other, const QString &fileId)
{
    if (other->widgetType() == CloudDocument) {
        QString shownId;
        // The other page's class is reached by method name alone; invokeMethod returns false when
        // there is no such method, and the page then counts as no match.
        return QMetaObject::invokeMethod(other, "sketcheryFileId", Q_RETURN_ARG(QString, shownId))
               && shownId == fileId;
    }

    auto *page = qobject_cast<KVireoSketcheryPage *>(other);
    if (!page || page->m_fileId != fileId)
        return false;
    // The other page parses the raw text that this one was given, and so takes over its source and
    // action when the text is JSON.
    page->parseOpenParam(m_rawOpenParam);
    page->m_openConverter = m_openConverter;
    page->m_openPosition = m_openPosition;
    page->openConvertPptDeferred();
    return true;
}

void KVireoSketcheryPage::setupBrowser(KVireoBrowserWidgetBase *browser)
{
    setProperty("PopChildUseApiIntegrity", true);
    setLoadingPolicy({new KVireoBrowserPageLoadingWidget(this),
                      zeb::zcap::support("CommonSketcheryPageLoading")});
    connect(browser, &KVireoBrowserWidgetBase::loadFinished, this,
            &KVireoSketcheryPage::sketcheryFileAddCompleted);
    browser->setAddressBarVisible(false);
    browser->setProgressBarVisible(false);
    // With a diagram but no address yet, a blank page stands in until onGetSketcheryUrl loads the
    // editor; an address that came earlier has waited in m_pendingUrl.
    browser->load(m_pendingUrl.isEmpty() ? "about:blank" : m_pendingUrl);

    installEventFilter(KVireoSketcheryHelper::instance());
    emit sigBrowserCreateSucceeded(browser);

    if (m_fileId.isEmpty()) {
        browser->load(m_collectSource.isEmpty()
                          ? defaultUrl()
                          : withQueryItem(defaultUrl(), "collect_source", m_collectSource));
    } else if (!m_newPage && !m_editorUrlRequested) {
        // A second answer would load the editor again, without its action and under the user's
        // hands.
        requestEditorUrl();
    }
}

void KVireoSketcheryPage::requestEditorUrl()
{
    if (m_fileId.isEmpty())
        return;
    m_editorUrlRequested = true;
    KVireoSketcheryHelper::instance()->requestEditorUrl(m_groupId, m_fileId);
}

// The view loads its last address again for the next user, and the editor's is the previous
// user's: it waits on a blank page for its own.
void KVireoSketcheryPage::onCurrentAccountChanged()
{
    if (!m_fileId.isEmpty())
        loadOrKeep("about:blank");
    requestEditorUrl();
}

void KVireoSketcheryPage::onGetSketcheryUrl(const QString &fileId, const QString &url)
{
    // Answers for other pages arrive here too. The test for an empty id keeps out a page without a
    // diagram, whose own id would equal it.
    if (fileId.isEmpty() || fileId != m_fileId)
        return;
    if (url.isEmpty()) {
        failToOpen("fail");
        return;
    }

    m_editorUrlArrived = true;
    // The action is used up by the first address, so one that arrives again, as after a change of
    // account, opens the editor without repeating it.
    const QString action = std::exchange(m_action, {});
    if (!action.isEmpty())
        loadOrKeep(withQueryItem(url, "action", action));
    else
        loadOrKeep(browserWidget() ? KVireoSketcheryHelper::applyDebugEditUrl(url) : url);
    // Without a browser the address is only stored, and no success is reported.
    if (browserWidget())
        reportOpening("succeed");
}

void KVireoSketcheryPage::onUpdateSketcheryUrlFailed(const QString &fileId)
{
    if (fileId == m_fileId)
        failToOpen("failed");
}

void KVireoSketcheryPage::failToOpen(const QString &outcome)
{
    m_editorUrlArrived = false;
    loadErrorPage();
    reportOpening(outcome);
}

void KVireoSketcheryPage::loadErrorPage()
{
    loadOrKeep(errorPageUrl());
    if (m_bridge)
        m_bridge->setGroupId({});
}

// Before there is a browser only the latest address survives, and setupBrowser loads it.
void KVireoSketcheryPage::loadOrKeep(const QString &url)
{
    if (browserWidget())
        browserWidget()->load(url);
    else
        m_pendingUrl = url;
}

void KVireoSketcheryPage::reportOpening(const QString &outcome) const
{
    // Of the two forms of open parameter, only JSON carries a source; plain ids do not.
    if (m_source.isEmpty())
        return;
    postPageEvent("mindandflow_open_frompicture",
                  {{"functiontype", kindName()}, {"from", m_source}, {"event", outcome}});
}

void KVireoSketcheryPage::openConvertPptDeferred()
{
    // Does nothing until the bridge and the file's information are there, and leaves the request
    // standing, so that a later call can still serve it.
    if (widgetType() != SketcheryMind || !m_bridge || m_webFileInfo.isEmpty() || !m_openConverter)
        return;
    // Runs from the event loop, when the page may have gone, hence the guarded pointer. The flag
    // is cleared as it is read, so two queued calls open one dialog.
    singleShot(0ms, [page = QPointer(this)] {
        if (page && page->m_bridge && std::exchange(page->m_openConverter, false))
            page->m_bridge->showMindConvertPptDlg(
                {{"sceneEntry", "docList"}, {"open_position", page->m_openPosition}});
    });
}
