// How the page connects its view, its bridge and its tab.

#include "core/pages/kvireosketcherypage.h"

#include "bridge/kvireosketcheryapi.h"
#include "core/pages/kvireosketcherysubpage.h"

#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

using Page = KVireoSketcheryPage;

// Ties the page to its tab, its script bridge and its web view containers, and answers the signals
// that come back. News from the bridge enters a slot of the page, which keeps what later questions
// need and often emits a signal of its own that the tab listens to. After a diagram is created,
// one slot marks it as opened, and the next closes the page's tabs and then the page, so the
// second does nothing without the first.
KVireoSubPage *KVireoSketcheryPage::createSubPage(KVireoSubPages *parent)
{
    using Tab = KVireoSketcherySubPage;
    auto *tab = new Tab(parent, m_fileType, this);
    connect(this, &Page::fileTypeChanged, tab, &Tab::onFileTypeChanged);
    connect(this, &Page::updateSketcheryName, tab, &Tab::onUpdateSketcheryName);
    connect(tab, &Tab::subPageActived, this, &Page::onSubPageActived);
    connect(this, &Page::sigBrowserCreateSucceeded, tab, &Tab::onBrowserCreateSucceeded);
    connect(this, &Page::webFileReady, tab, &Tab::onWebFileReady);
    connect(this, &Page::sig_menuItemDataReady, tab, &Tab::onMenuItemDataReady);
    return tab;
}

void KVireoSketcheryPage::createJsApi(KxWebViewContainer *container, QObject **api)
{
    using Bridge = KVireoSketcheryAPI;
    // The page keeps the pointer as well as handing it out. Another call would leave `m_bridge` at
    // the newer bridge.
    m_bridge = new Bridge(container, this, m_groupId, m_parentId);
    *api = m_bridge;

    connect(m_bridge, &Bridge::titleChanged, this, &Page::onTitleChanged);
    // Queued, so the page marks the file as opened from the event loop, after the bridge's emit
    // has returned.
    connect(m_bridge, &Bridge::openSketcheryFile, this, &Page::onOpenSketcheryFile,
            Qt::QueuedConnection);
    connect(m_bridge, &Bridge::sketcheryFileAddCompleted, this, &Page::onSketcheryFileAddCompleted);
    connect(m_bridge, &Bridge::renameFile, this, &Page::onRenameFile);
    connect(m_bridge, &Bridge::updateEncryptedSession, this, &Page::onUpdateEncryptedSession);
    // The one connection here that runs towards the bridge: it brings the result of a rename back
    // to it.
    connect(this, &Page::sigNotifyNameChange, m_bridge, &Bridge::onNotifyNameChange);
    connect(m_bridge, &Bridge::sig_webFileReady, this, &Page::onWebFileReady);
    connect(m_bridge, &Bridge::sig_menuItemDataReady, this, &Page::onMenuItemDataReady);
    connect(container, &KxWebViewContainer::loadStarted, this, &Page::onLoadStarted);
}

KxWebViewContainer *KVireoSketcheryPage::createWebViewContainer()
{
    // The new container takes its implementation type and app id from the current one. Without a
    // browser or a current container there is nothing to take them from, and the caller gets null.
    const KxWebViewContainer *current =
        browserWidget() ? browserWidget()->currentContainer() : nullptr;
    if (!current)
        return nullptr;
    auto *container = new KxWebViewContainer(browserWidget(), current->getImplementationType(),
                                             current->getAppID(), 0, {});
    // Set before the container is handed out, and not only once `onWebviewCreated` hears of it.
    container->setWebViewApiIntegrity(true);
    return container;
}

void KVireoSketcheryPage::onWebviewCreated(KxWebViewContainer *container)
{
    if (container) {
        container->setWebViewApiIntegrity(true);
        container->setPopupPolicy(
            {.allowPopups = true, .inheritApiIntegrity = true, .containerFactory = this});
    }
    // The base class hears of a null container too; only the settings above need a real one.
    KVireoBrowserPageBase::onWebviewCreated(container);
}

void KVireoSketcheryPage::onCreateSucceeded(KVireoBrowserWidgetBase *browser)
{
    KVireoBrowserPageBase::onCreateSucceeded(browser);
    // Queued: closing can run a dialog, and ends with the browser's destruction.
    connect(browser, &KVireoBrowserWidgetBase::closeBrowserPage, this, &Page::onCloseBrowserPage,
            Qt::QueuedConnection);
}

void KVireoSketcheryPage::setFileType(FileType type)
{
    // `std::exchange` stores the new type and returns the old one, so listeners already find the
    // new type in the field. Setting the same type twice emits once.
    if (std::exchange(m_fileType, type) != type)
        emit fileTypeChanged(type);
}

QString KVireoSketcheryPage::currentUrl() const
{
    return browserWidget() ? browserWidget()->currentUrl() : QString();
}

QString KVireoSketcheryPage::getInfo(const QString &key) const
{
    if (key == "fileId")
        return m_fileId;
    if (key == "groupId")
        return m_groupId;
    if (key == "canReName")
        return canRename() ? "1" : "0";
    // An unknown key gets a null string, which differs from the "0" of a page that can't be
    // renamed.
    return {};
}

QString KVireoSketcheryPage::getPageProperty(const QString &key) const
{
    return m_webFileInfo.value(key);
}

void KVireoSketcheryPage::OnNotifyRenameFinish(const QString &name)
{
    emit sigNotifyNameChange(name);
}

void KVireoSketcheryPage::onTitleChanged(const QString &title)
{
    if (KVireoSubPage *tab = initialSubPage())
        tab->setWindowTitle(title);
    // Sent even when there is no initial tab to take the title.
    emit updateSketcheryName(m_fileId, title);
}

void KVireoSketcheryPage::onOpenSketcheryFile(const QString & /*fileId*/)
{
    // The id isn't needed: the flag alone lets `onSketcheryFileAddCompleted` close the page.
    m_fileOpened = true;
}

/// A page that has created a diagram gives way to that diagram's page, once it has loaded.
void KVireoSketcheryPage::onSketcheryFileAddCompleted(bool /*ok*/)
{
    if (!m_fileOpened)
        return;

    // Closing tabs can destroy the page and the window, so both are guarded before the loop. After
    // it, members may be used only if `self` is still set.
    const QPointer<Page> self(this);
    const QPointer<KVireoMainWindow> window(mainWindow());
    const QList<KVireoSubPage *> all = subPages()->all();
    // The loop runs over a guarded copy, since closing changes the page's own list. If closing the
    // first of three tabs also destroys the second, the second reads as null and the third is
    // still closed.
    for (const QPointer<KVireoSubPage> &tab :
         QList<QPointer<KVireoSubPage>>(all.begin(), all.end())) {
        if (!tab) // Closing a tab can run the save dialog.
            continue;
        tab->setCloseMode(KVireoSubPage::CloseTabOnly);
        tab->close();
    }
    if (self)
        doClose();
    // Uses the pointer taken earlier, because `mainWindow()` can't be asked once the page is gone.
    if (window)
        window->centralArea()->activeCurrentPage();
}

void KVireoSketcheryPage::onRenameFile(bool /*ok*/)
{
    // The new name has come through `onTitleChanged` already.
}

void KVireoSketcheryPage::onUpdateEncryptedSession(const QString &session)
{
    m_encryptedSession = session;
}

void KVireoSketcheryPage::onCloseBrowserPage(const QString & /*url*/)
{
    // The call arrives queued, so the current tab is the one of now, and there may be none left.
    if (KVireoSubPage *tab = subPages()->current())
        tab->close();
}

void KVireoSketcheryPage::onLoadStarted()
{
    // What was known belongs to the previous load. Until the next `onWebFileReady`,
    // `getPageProperty` answers with empty strings.
    m_webFileInfo.clear();
}

void KVireoSketcheryPage::onWebFileReady(const QMap<QString, QString> &info)
{
    emit webFileReady(info);
    // The signal has carried the info as its argument; `getPageProperty` answers with it from here
    // on, before the deferred conversion is asked for.
    m_webFileInfo = info;
    openConvertPptDeferred();
}

void KVireoSketcheryPage::onMenuItemDataReady(const QJsonObject &data)
{
    emit sig_menuItemDataReady(data);
}
