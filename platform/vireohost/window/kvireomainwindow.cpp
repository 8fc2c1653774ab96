#include "vireohost/window/kvireomainwindow.h"

#include "vireohost/kvireoapplication.h"
#include "vireohost/pages/kvireoquelmpage.h"
#include "vireohost/services/shellrequests.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/tabs/kvireotab.h"
#include "vireohost/tabs/kvireotabbar.h"
#include "vireohost/window/kvireoaddress.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireoheaderbar.h"

#include <tsulite/lite/klitestyle.h>
#include <tsulite/lite/klitetoastwidget.h>

#include <QCloseEvent>
#include <QScreen>

KVireoMainWindow::KVireoMainWindow(HeaderbarType type)
    : m_headerbarType(type)
    , m_tabBar(new KVireoTabBar(this))
    , m_centralArea(new KVireoCentralArea(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMenuWidget(new KVireoHeaderBar(m_tabBar));
    setCentralWidget(m_centralArea);
    setMinimumSize(KLiteStyle::dpiScaledSize(560, 360));
    resize(KLiteStyle::dpiScaledSize(1200, 780).boundedTo(screen()->availableSize()));
    m_centralArea->setFocus();
    if (KVireoApplication *app = KVireoApplication::instance())
        app->m_windows << this;

    connect(m_tabBar, &KVireoTabBar::changed, this, &KVireoMainWindow::updateTitle);
    if (type == StandAloneHeaderbar) {
        connect(m_tabBar, &KVireoTabBar::changed, this, &KVireoMainWindow::closeIfEmpty,
                Qt::QueuedConnection);
    } else if (KVireoPage *page = m_centralArea->addPage(KVireoPluginWidget::NewDocs, {}, {})) {
        page->openTab();
    }
}

KVireoMainWindow::~KVireoMainWindow()
{
    if (KVireoApplication *app = KVireoApplication::instance()) {
        app->m_windows.removeOne(this);
        if (app->m_activeWindow == this)
            app->m_activeWindow = nullptr;
    }
    // Without their tabs, the pages can go without bringing each other forward.
    delete m_tabBar;
}

KVireoCentralArea *KVireoMainWindow::centralArea() const
{
    return m_centralArea;
}

KVireoTabBar *KVireoMainWindow::tabBar() const
{
    return m_tabBar;
}

KVireoMainWindow::HeaderbarType KVireoMainWindow::headerbarType() const
{
    return m_headerbarType;
}

void KVireoMainWindow::showToFront(bool restore, bool activate, bool flash)
{
    if (restore)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    if (activate && !isActiveWindow()) {
        if (QGuiApplication::platformName() != "offscreen") // It would only complain.
            raise();
        activateWindow();
    }
    if (flash)
        QApplication::alert(this);
}

void KVireoMainWindow::showNotice(const QString &text)
{
    auto *toast = new KLiteToastWidget(this);
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setText(text);
    toast->show(m_centralArea, Qt::AlignTop);
}

bool KVireoMainWindow::openAddress(const QString &address)
{
    const std::optional<KVireoAddress> parsed = KVireoAddress::parse(address);
    KVireoPage *page = parsed ? m_centralArea->addPage(parsed->type, {}, {}) : nullptr;
    return page
           && page->openDocuments({parsed->fileId, parsed->groupId}, {}, KVireoPage::NoProxy,
                                  nullptr, {}, true);
}

void KVireoMainWindow::notifyOpenFiles(const QStringList &files,
                                       KVireoPluginWidget::WidgetType type,
                                       KVireoPage::ProxyStrategy /*strategy*/,
                                       const QVariantMap & /*params*/, bool activate)
{
    noteShellRequest("notifyOpenFiles", {{"files", files}, {"type", int(type)}});
    for (const QString &path : files)
        openFile(path, type, activate);
}

void KVireoMainWindow::notifyOpenFiles(const QStringList &files,
                                       KVireoPage::ProxyStrategy /*strategy*/,
                                       KVireoSubPage * /*subPage*/, const QVariantMap & /*params*/,
                                       bool activate, KVireoStartup::OpenMode /*mode*/)
{
    noteShellRequest("notifyOpenFiles", {{"files", files}});
    for (const QString &path : files)
        openFile(path, KVireoQuelmPage::typeForFile(path), activate);
}

void KVireoMainWindow::openFile(const QString &path, KVireoPluginWidget::WidgetType type,
                                bool activate)
{
    KVireoPage *previous = m_centralArea->currentPage();
    const QList<KVireoPage *> pages = m_centralArea->pages();
    const auto shown = std::ranges::find_if(pages, [&path](KVireoPage *page) {
        const auto *document = qobject_cast<KVireoQuelmPage *>(page);
        return document && document->file() == path;
    });
    if (shown != pages.end())
        m_centralArea->setCurrentPage(*shown);
    else if (KVireoPage *page = m_centralArea->addPage(type, {}, {}))
        page->openDocuments({path}, {}, KVireoPage::NoProxy, nullptr, {}, activate);
    if (!activate)
        m_centralArea->setCurrentPage(previous);
}

void KVireoMainWindow::changeEvent(QEvent *event)
{
    KVireoApplication *app = KVireoApplication::instance();
    if (app && event->type() == QEvent::ActivationChange && isActiveWindow())
        app->m_activeWindow = this;
    QMainWindow::changeEvent(event);
}

void KVireoMainWindow::closeEvent(QCloseEvent *event)
{
    const QPointer<KVireoMainWindow> self(this);
    event->setAccepted(m_tabBar->closeTabs([](const KVireoSubPage &) { return true; }));
    if (!self || !event->isAccepted())
        return;
    for (KVireoPage *page : m_centralArea->pages())
        page->doClose();
}

void KVireoMainWindow::updateTitle()
{
    const KVireoTab *tab = m_tabBar->currentTab();
    const bool showsDocument = tab && !tab->isPermanent();
    setWindowTitle(showsDocument ? tr("%1 - Vireo").arg(tab->subPage()->windowTitle())
                                 : tr("Vireo"));
}

void KVireoMainWindow::closeIfEmpty()
{
    if (m_tabBar->count() == 0 && isVisible())
        close();
}
