#include "vireohost/tabs/kvireosubpage.h"

#include "vireohost/kvireoapplication.h"
#include "vireohost/tabs/kvireotab.h"
#include "vireohost/tabs/kvireotabbar.h"
#include "vireohost/tabs/kvireotabmenu.h"
#include "vireohost/tabs/workarea.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireomainwindow.h"
#include "vireohost/window/shelllook.h"

#include <QCloseEvent>

KVireoSubPages::KVireoSubPages(KVireoPage *page)
    : QObject(page)
{
}

KVireoPage *KVireoSubPages::page() const
{
    return qobject_cast<KVireoPage *>(parent());
}

QList<KVireoSubPage *> KVireoSubPages::all() const
{
    QList<KVireoSubPage *> open;
    for (KVireoSubPage *subPage :
         findChildren<KVireoSubPage *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!subPage->m_isClosed)
            open << subPage;
    }
    return open;
}

KVireoSubPage *KVireoSubPages::current() const
{
    const QList<KVireoSubPage *> open = all();
    return open.isEmpty() ? nullptr : open.last();
}

KVireoSubPage::KVireoSubPage(KVireoSubPages *parent)
    : QObject(parent)
{
}

KVireoSubPage::~KVireoSubPage()
{
    m_isClosed = true;
    leaveTabBar();
}

KVireoPage *KVireoSubPage::page() const
{
    const auto *list = qobject_cast<KVireoSubPages *>(parent());
    return list ? list->page() : nullptr;
}

KVireoMainWindow *KVireoSubPage::mainWindow() const
{
    return KVireoApplication::findRelativeVireoMainWindow(this);
}

KVireoTab *KVireoSubPage::getTab() const
{
    return m_tab;
}

QString KVireoSubPage::windowTitle() const
{
    return m_title;
}

void KVireoSubPage::setWindowTitle(const QString &title)
{
    if (std::exchange(m_title, title) == title || !m_tab)
        return;
    m_tab->update();
    workarea::updateTitle(*this);
}

void KVireoSubPage::setLocation(const QString &location)
{
    m_location = location;
    if (m_tab)
        m_tab->update();
}

void KVireoSubPage::setWorkAreaItemId(const QString &id)
{
    m_workAreaItemId = id;
}

void KVireoSubPage::setCloseMode(CloseMode mode)
{
    m_closeMode = mode;
}

bool KVireoSubPage::isClosable() const
{
    return !m_tab || !(m_tab->isPermanent() || m_tab->isPinned());
}

void KVireoSubPage::activate(const QString & /*reason*/, bool raiseWindow)
{
    KVireoMainWindow *window = mainWindow();
    if (m_isClosed || !window)
        return;
    if (!m_tab) {
        m_tab = new KVireoTab(this, window->tabBar());
        window->tabBar()->addTab(m_tab);
    }
    window->tabBar()->setCurrentTab(m_tab);
    if (raiseWindow)
        window->showToFront(true, true, false);
    if (window->centralArea()->currentPage() != page()) {
        window->centralArea()->showPage(page());
        emit subPageActived();
    }
}

bool KVireoSubPage::close()
{
    if (m_isClosed)
        return true;
    const QPointer<KVireoSubPage> self(this);
    QCloseEvent event;
    closeEvent(&event);
    if (self)
        notifySourceAppOnClose(&event);
    if (self)
        doCloseEvent(&event);
    return !self || event.isAccepted();
}

bool KVireoSubPage::getWorkAreaRecoverItem(KVireoOpenRecord &item) const
{
    item.itemId = m_workAreaItemId;
    item.title = m_title;
    return true;
}

void KVireoSubPage::notifySourceAppOnClose(QCloseEvent * /*event*/) {}

KVireoTabDelegate *KVireoSubPage::createTabDelegate(KVireoTab *tab)
{
    auto *delegate = new KVireoTabDelegate(tab);
    delegate->setDefaultIcon(pageIcon(page()->widgetType()));
    return delegate;
}

void KVireoSubPage::doAttachContextMenuActions(QMenu *menu)
{
    auto *tabMenu = qobject_cast<KVireoTabMenu *>(menu);
    if (!tabMenu)
        return;
    tabMenu->addTabFixRelatedAction();
    tabMenu->addTabStandAloneWindowAction();
    if (isClosable())
        tabMenu->addTabCloseAction();
    tabMenu->addTabCloseOtherAction();
}

void KVireoSubPage::closeEvent(QCloseEvent *event)
{
    event->accept();
}

void KVireoSubPage::doCloseEvent(QCloseEvent *event)
{
    if (!event->isAccepted() || m_isClosed)
        return;
    discard();
    if (m_closeMode == CloseWithPage && page() && !page()->initialSubPage())
        page()->doClose();
}

void KVireoSubPage::leaveTabBar()
{
    if (m_tab)
        m_tab->tabBar()->removeTab(m_tab);
}

void KVireoSubPage::discard()
{
    m_isClosed = true;
    leaveTabBar();
    deleteLater();
}
