/*
 * Holds the shell's application-wide services and the list of its main windows. Addresses and
 * documents are sent to a window, found through an object's parents or as the current one, and
 * take another way when there is none. On shutdown the pages close first, then the windows are
 * deleted, and finally deferred deletions and pending work are cleared while the application
 * object still exists.
 */
#include "vireohost/kvireoapplication.h"

#include "vireohost/apps/kvireoapprunner.h"
#include "vireohost/apps/kvireoprocesshost.h"
#include "vireohost/services/kvireocloudsvrproxy.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireomainwindow.h"
#include "vireohost/window/shelllook.h"

#include <tsulite/app/pendingwork.h>
#include <zeb/guardlet.h>

#include <QFileInfo>

namespace {

/// Opens web addresses in a browser tab, or on the desktop when there is no window.
class TabBrowsingService : public KBrowsingService
{
public:
    using KBrowsingService::KBrowsingService;

    void openUrlInNewWindow(const QString &url, QWidget *source, bool activate,
                            const QVariantMap &options) override
    {
        if (!zeb::guardlet::KProcess::checkUrl(url))
            return;
        // The window that holds the source comes first, so a link opens beside the tab it came
        // from. The current window is used when the source is null or outside every main window.
        KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(source);
        if (!window)
            window = KVireoApplication::instance()->currentMainWindow();
        if (window) {
            window->centralArea()->addBrowserPage(url, activate, KVireoPluginWidget::Browser,
                                                  nullptr, options, {});
        } else {
            zeb::guardlet::openOnDesktop(url);
        }
    }
};

void runDeferredDeletions()
{
    // deleteLater only posts an event, which normally waits for the event loop. This delivers
    // those events at once, and the null receiver stands for all objects of this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

KVireoApplication::KVireoApplication(int &argc, char **argv)
    : KCoreApplication(argc, argv)
    , m_skin(new KVireoSkin(this))
    , m_cloudService(new KVireoCloudSvrProxy(this))
    , m_browsingService(new TabBrowsingService(this))
    , m_processHost(new KVireoProcessHost(this))
    , m_appRunner(new KVireoAppRunner(this))
{
    setAttribute(Qt::AA_UseHighDpiPixmaps);
    setWindowIcon(applicationIcon());
}

KVireoApplication::~KVireoApplication()
{
    // Done in the destructor's body, while the services still exist. They are children of this
    // object and are destroyed later, by the base class.
    closeAllPages();
}

KVireoApplication *KVireoApplication::instance()
{
    return qobject_cast<KVireoApplication *>(QCoreApplication::instance());
}

KVireoSkin *KVireoApplication::vireoSkin() const
{
    return m_skin;
}

KVireoCloudSvrProxy *KVireoApplication::cloudSvrProxy() const
{
    return m_cloudService;
}

KVireoProcessHost *KVireoApplication::processHost() const
{
    return m_processHost;
}

QObject *KVireoApplication::vireoAppRunner() const
{
    return m_appRunner;
}

QList<KVireoMainWindow *> KVireoApplication::mainWindows() const
{
    return m_windows;
}

KVireoMainWindow *KVireoApplication::currentMainWindow() const
{
    // Before a window has been active, the first one in the list serves. With an empty list
    // value(0) gives null, so callers must test the result.
    return m_activeWindow ? m_activeWindow : m_windows.value(0);
}

KVireoMainWindow *KVireoApplication::findRelativeVireoMainWindow(const QObject *object)
{
    // The search begins with the object itself, so a main window finds itself. A null object skips
    // the loop and gives null.
    for (auto *ancestor = const_cast<QObject *>(object); ancestor; ancestor = ancestor->parent()) {
        if (auto *window = qobject_cast<KVireoMainWindow *>(ancestor))
            return window;
    }
    return nullptr;
}

void KVireoApplication::closePagesWithoutAsking()
{
    // All pages are gathered before the first is closed, because closing one may change its
    // window's list.
    QList<KVireoPage *> pages;
    for (KVireoMainWindow *window : mainWindows()) {
        window->hide(); // Or each page would come into view as the one before it goes.
        pages << window->centralArea()->pages();
    }
    // Latest first: a page may have something to tell the one that opened it.
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        // The qualified name calls this class's close directly and bypasses an override, which
        // could ask the user or refuse.
        for (KVireoSubPage *subPage : (*page)->subPages()->all())
            subPage->KVireoSubPage::close();
        (*page)->doClose();
    }
}

void KVireoApplication::closeAllPages()
{
    closePagesWithoutAsking();
    // The list is read anew each time, and the loop ends only because a window leaves m_windows as
    // it is destroyed.
    while (!m_windows.isEmpty())
        delete m_windows.last();
    // Run on both sides of dropPendingWork: first for objects released by the pages and windows,
    // then for those released by dropping the work.
    runDeferredDeletions();
    tsulite::dropPendingWork();
    runDeferredDeletions();
}

KBrowsingService *KVireoApplication::browsingService() const
{
    return m_browsingService;
}

QWidget *KVireoApplication::mainWidget() const
{
    return currentMainWindow();
}

bool KVireoApplication::openDocument(const QString &path)
{
    KVireoMainWindow *window = currentMainWindow();
    if (!window)
        return KCoreApplication::openDocument(path);
    // A folder or a missing path is refused here. The true below means that the path was handed to
    // the window, not that the document has opened.
    if (!QFileInfo(path).isFile())
        return false;
    window->notifyOpenFiles({path}, KVireoPage::DefaultProxy, nullptr, {}, true,
                            KVireoStartup::NormalOpen);
    return true;
}
