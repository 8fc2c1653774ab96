/*
 * Connects a diagram page with its tab. Name and path are requested from the shared drive helper,
 * whose signals are filtered by file id before they change the tab. Data for the context menu
 * comes from the web page and is stored in the menu item manager, and chosen items run either here
 * or in the browser. Closing a newly created diagram goes through a modal dialog, during which the
 * tab itself may be destroyed. After an accepted close, the source application is not notified
 * again.
 */
#include "core/pages/kvireosketcherysubpage.h"

#include "core/services/account.h"
#include "core/services/modaldialogs.h"
#include "core/services/reporting.h"
#include "core/services/shellqueries.h"
#include "service/krenamedlg.h"
#include "service/kvireosketcheryhelper.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/lite/kdrawhelper.h>
#include <vireohost/browser/kvireobrowsermenumgr.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/tabs/kvireotabbar.h>
#include <vireohost/tabs/kvireotabmenu.h>
#include <vireohost/window/kvireomainwindow.h>
#include <zeb/settings.h>

#include <QCloseEvent>
#include <QRegularExpression>

namespace {

constexpr char kTag[] = "KVireoSketcherySubPage";

// The setting is read once per run, so a later change takes effect after a restart. Without a
// stored value, the answer of zcap::support() is used.
bool isSendToDeviceOn()
{
    static const bool on = zeb::KQuelmCloudSettings()
                               .value("usercenter/devices/send_my_device_switch",
                                      zeb::zcap::support("PDFSendMyDevice"))
                               .toBool();
    return on;
}

// Read anew at each call, unlike the switch above, and a missing value counts as on.
bool areSourceUpdatesOn()
{
    zeb::KPluginsSettings settings;
    settings.beginGroup(kModuleTag);
    return settings.value("enableUpdate", true).toBool();
}

/// The drive's names carry their extension, and the save dialog would add it a second time.
QString withoutDiagramExtension(QString name)
{
    // Removes one extension at the very end: "plan.skf" becomes "plan", and "a.skm.skf" becomes
    // "a.skm". The match is case-sensitive, so "plan.SKF" stays as it is.
    return name.remove(QRegularExpression("\\.sk[mf]\\z"));
}

} // namespace

KVireoSketcherySubPage::KVireoSketcherySubPage(KVireoSubPages *parent,
                                               KVireoSketcheryPage::FileType fileType,
                                               QPointer<KVireoSketcheryPage> page)
    : KVireoSubPage(parent)
    , m_fileType(fileType)
    , m_page(std::move(page))
{
    // accountSdk() can be null, and the tab then does without refreshes on account changes.
    if (accountSdk()) {
        connect(accountSdk(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &KVireoSketcherySubPage::updateSketcheryFileInfo);
    }
    if (isAccountLoggedIn())
        updateSketcheryFileInfo();

    const KVireoSketcheryHelper *drive = KVireoSketcheryHelper::instance();
    connect(drive, &KVireoSketcheryHelper::updateSketcherySrc, this,
            &KVireoSketcherySubPage::onUpdateSketcherySrc);
    connect(drive, &KVireoSketcheryHelper::updateSketcheryName, this,
            &KVireoSketcherySubPage::onUpdateSketcheryName);
    m_menuItems = KVireoBrowserMenuMgrIns::instantce()->menuItemMgr(this);
}

// Only sends the requests. The results are taken in by onUpdateSketcherySrc() and
// onUpdateSketcheryName(). A page without a file id has nothing to ask for.
void KVireoSketcherySubPage::updateSketcheryFileInfo()
{
    if (!m_page || m_page->fileId().isEmpty())
        return;
    KVireoSketcheryHelper::instance()->requestFileName(m_page->groupId(), m_page->fileId());
    KVireoSketcheryHelper::instance()->requestFilePath(m_page->groupId(), m_page->fileId());
}

// The helper is one shared instance, so its signals reach the tabs of other diagrams too. Without
// this test, a tab would take over another file's name or path.
bool KVireoSketcherySubPage::shows(const QString &fileId) const
{
    return m_page && m_page->fileId() == fileId;
}

void KVireoSketcherySubPage::onUpdateSketcherySrc(const QString &fileId, const QString &path)
{
    if (!shows(fileId))
        return;
    m_filePath = path;
    setLocation(path);
}

void KVireoSketcherySubPage::onUpdateSketcheryName(const QString &fileId, const QString &name)
{
    if (!shows(fileId))
        return;
    m_fileName = withoutDiagramExtension(name);
    // A name such as ".skf" is empty once the extension is gone. The window then keeps its former
    // title, although m_fileName is already empty.
    if (!m_fileName.isEmpty())
        setWindowTitle(m_fileName);
}

QIcon KVireoSketcherySubPage::fileTypeIcon() const
{
    switch (m_fileType) {
    case KVireoSketcheryPage::Flow:
        return KDrawHelper::loadIcon("sketchery_icon");
    case KVireoSketcheryPage::Mind:
        return KDrawHelper::loadIcon("mindmap_icon");
    default:
        return {};
    }
}

KVireoTabDelegate *KVireoSketcherySubPage::createTabDelegate(KVireoTab *tab)
{
    m_tabDelegate = new KVireoTabDelegate(tab);
    m_tabDelegate->setDefaultIcon(fileTypeIcon());
    return m_tabDelegate;
}

void KVireoSketcherySubPage::onFileTypeChanged(KVireoSketcheryPage::FileType type)
{
    m_fileType = type;
    // The type can change before the tab has a delegate. It is stored above, so
    // createTabDelegate() picks the right icon later.
    if (!m_tabDelegate)
        return;
    m_tabDelegate->setDefaultIcon(fileTypeIcon());
    if (KVireoTab *tab = getTab()) {
        tab->setIcon(fileTypeIcon());
        tab->update();
    }
}

bool KVireoSketcherySubPage::close()
{
    // The save dialog is for a signed-in user with a newly created diagram in the editor. Other
    // tabs close the ordinary way.
    if (!isAccountLoggedIn() || !m_page || !m_page->canRename())
        return KVireoSubPage::close();
    if (m_saveDialog) // The page has asked to be closed while the user is deciding.
        return false;

    // The dialog is the page's child, and both may be gone when it returns.
    const QPointer<KVireoSketcherySubPage> self(this);
    const QPointer<KRenameDlg> dialog(new KRenameDlg(m_page, m_page->fileId(), m_page->groupId(),
                                                     m_page->companyId(), m_page->kindName(),
                                                     m_fileName));
    m_saveDialog = dialog;
    const std::optional<int> result = execModalDialog(m_page, dialog);
    // The tab was destroyed while the dialog ran, so no member may be touched from here on, and
    // the close counts as done.
    if (!self)
        return true;
    // No result or the dialog's close button keeps the tab open. With any other result the base
    // class has the last word.
    return result && *result != KRenameDlg::CloseButton && KVireoSubPage::close();
}

/// Tells the document application that opened the diagram that its picture may be out of date.
void KVireoSketcherySubPage::notifySourceAppOnClose(QCloseEvent *event)
{
    if (m_notified)
        return;
    // Set before the checks below, so an accepted close uses up the notice even if one of them
    // stops it. A close that was not accepted leaves the flag clear, and the next attempt can
    // notify again.
    m_notified = event->isAccepted();
    if (!areSourceUpdatesOn() || !m_page || !m_page->hasEditorUrl() || !mainWindow())
        return;

    // Whatever is not SketcheryFlow is reported with the mind map command.
    const bool isFlow = m_page->widgetType() == KVireoPluginWidget::SketcheryFlow;
    notifyDocumentPage(documentPageType(m_page->source()),
                       {{"fileId", m_page->fileId()},
                        {"groupId", m_page->groupId()},
                        {"encryptedSession", m_page->encryptedSession()},
                        {"commandId", isFlow ? "InsertSketchery_Flow" : "InsertSketchery_Mind"},
                        {"isAppExtendHandler", QChar(1)}, // The applications' form of "true".
                        {"action", "update"},
                        {"type", m_page->kindName()}});
}

bool KVireoSketcherySubPage::getWorkAreaRecoverItem(KVireoOpenRecord &item) const
{
    if (!m_page || !mainWindow() || !mainWindow()->tabBar())
        return false;
    // The base class fills in the record first, then the diagram's ids are added. Its return value
    // is not used.
    KVireoSubPage::getWorkAreaRecoverItem(item);
    item.params.insert("fileid", m_page->fileId());
    item.params.insert("groupid", m_page->groupId());
    return true;
}

void KVireoSketcherySubPage::doAttachContextMenuActions(QMenu *menu)
{
    if (!menu || !m_page)
        return;
    // Without both ids no entries are added at all, not even the plain tab actions further down.
    if (m_page->fileId().isEmpty() || m_page->groupId().isEmpty()) {
        logWarning(kTag, QString("%1: empty filId(%2) or groupIsd(%3)")
                             .arg("KVireoSketcherySubPage::doAttachContextMenuActions",
                                  m_page->fileId(), m_page->groupId()));
        return;
    }
    // The tab actions exist only on KVireoTabMenu, so another kind of menu is left unchanged.
    auto *tabMenu = qobject_cast<KVireoTabMenu *>(menu);
    if (!tabMenu)
        return;

    if (m_menuItems) {
        if (m_browser) {
            // Registered each time the menu is built, and only while there is a browser. The
            // handler runs later, which is why onRefreshAction() tests the browser again.
            m_menuItems->registerItem(
                IVireoBrowserMenuItemMgr::RefreshItem, true, true,
                [this](KVireoSubPage *, const QString &, const QJsonObject &data) {
                    activateIfNeeded(data);
                    onRefreshAction();
                });
        }
        m_menuItems->addItemsToMenu(tabMenu, kTag);
    }
    tabMenu->addSeparator();
    tabMenu->addTabFixRelatedAction();
    tabMenu->addTabStandAloneWindowAction();
    tabMenu->addTabWorkAreaAction();
    if (isClosable())
        tabMenu->addTabCloseAction();
    tabMenu->addTabCloseOtherAction();
}

void KVireoSketcherySubPage::onBrowserCreateSucceeded(KVireoBrowserWidgetBase *browser)
{
    // The first browser is kept and later ones are ignored. If it is destroyed, the QPointer turns
    // null and the next one is accepted.
    if (!m_browser)
        m_browser = browser;
}

void KVireoSketcherySubPage::onWebFileReady(const QMap<QString, QString> &info)
{
    if (m_menuItems)
        m_menuItems->setWebFileData(info);
}

void KVireoSketcherySubPage::onMenuItemDataReady(const QJsonObject &data)
{
    if (!m_menuItems)
        return;
    QJsonObject items = data;
    // These two entries are forced to be hidden, whatever visibility the web page gave them. An
    // entry that is absent yields an empty object and is skipped, so no new entry appears in the
    // menu data.
    for (const char *id : {"DS_HistoryVersion", "DS_ShowInformation"}) {
        QJsonObject item = data[id].toObject();
        if (!item.isEmpty()) {
            item.insert("isVisible", false);
            items.insert(id, item);
        }
    }
    m_menuItems->setItemData(items,
                             [this](KVireoSubPage *, const QString &id, const QJsonObject &item) {
                                 // Activation comes first, so an item that asks for it runs with
                                 // its tab in front.
                                 activateIfNeeded(item);
                                 runMenuItem(id);
                             });
}

void KVireoSketcherySubPage::activateIfNeeded(const QJsonObject &itemData)
{
    if (itemData["isNeedActive"].toBool())
        activate({}, true);
}

void KVireoSketcherySubPage::runMenuItem(const QString &id)
{
    // Two ids are handled natively, and the rest go back to the web content through the browser.
    if (id == "DS_CopyLink")
        onActionCopyLink();
    else if (id == "DS_SendToMyDevice")
        onActionDocTransfer();
    else if (m_browser)
        m_browser->runMenuItem(id);
}

void KVireoSketcherySubPage::onRefreshAction()
{
    if (m_browser)
        m_browser->reload();
}

void KVireoSketcherySubPage::onActionCopyLink()
{
    if (!m_menuItems)
        return;
    const QMap<QString, QString> file = m_menuItems->webFileData();
    // A missing or non-numeric id converts to 0, as "abc" does, and the test for at least 1 then
    // stops the copy.
    const qint64 fileId = file["fileId"].toLongLong();
    if (fileId >= 1)
        KVireoCopyLinkMgrIns::instance()->copyLink(this, fileId, file["groupId"], {});
}

void KVireoSketcherySubPage::onActionDocTransfer()
{
    if (isSendToDeviceOn())
        sendToDevice();
    else if (m_browser)
        m_browser->runMenuItem("DS_Share");
}

void KVireoSketcherySubPage::sendToDevice()
{
    if (!accountSdk())
        return;
    // Signing in does not resume the transfer. The method returns, and the user has to choose the
    // item again.
    if (!isAccountLoggedIn()) {
        accountSdk()->login({{"src", kModuleTag}, {"bizSrc", "sk_sendmydevice"}});
        return;
    }
    if (!mainWindow() || !mainWindow()->tabBar() || !m_menuItems)
        return;
    const QMap<QString, QString> file = m_menuItems->webFileData();
    mainWindow()->tabBar()->sendToDevice("vireotab_menu", file["fileId"], file["fileName"], "", {});
}
