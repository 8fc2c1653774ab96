#include "vireohost/tabs/kvireotabmenu.h"

#include "vireohost/kvireoapplication.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/tabs/kvireotab.h"
#include "vireohost/tabs/kvireotabbar.h"
#include "vireohost/tabs/workarea.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireomainwindow.h"

namespace {

KVireoMainWindow *tabbedWindow()
{
    for (KVireoMainWindow *window : KVireoApplication::instance()->mainWindows()) {
        if (window->headerbarType() == KVireoMainWindow::TabbedHeaderbar)
            return window;
    }
    return new KVireoMainWindow;
}

void moveTo(KVireoMainWindow *window, KVireoSubPage &subPage)
{
    window->centralArea()->adoptPage(subPage.page());
    window->showToFront(true, true, false);
}

bool isOtherClosable(const KVireoSubPage &candidate, const KVireoSubPage *kept)
{
    return &candidate != kept && candidate.isClosable();
}

bool hasOtherClosableTabs(const KVireoSubPage &subPage)
{
    const KVireoTabBar *bar = subPage.getTab()->tabBar();
    for (int index = 0; index < bar->count(); ++index) {
        if (isOtherClosable(*bar->tabAt(index)->subPage(), &subPage))
            return true;
    }
    return false;
}

void closeOtherTabs(KVireoSubPage &subPage)
{
    const QPointer<KVireoSubPage> kept(&subPage);
    const bool areAllClosed = subPage.getTab()->tabBar()->closeTabs(
        [&kept](const KVireoSubPage &candidate) { return isOtherClosable(candidate, kept); });
    if (areAllClosed && kept)
        kept->activate({}, false);
}

} // namespace

KVireoTabMenu::KVireoTabMenu(KVireoSubPage *subPage, QWidget *parent)
    : QMenu(parent)
    , m_subPage(subPage)
{
    setObjectName("tabMenu");
    if (subPage)
        connect(subPage, &QObject::destroyed, this, &QWidget::close);
}

void KVireoTabMenu::addTabFixRelatedAction()
{
    if (!hasTab())
        return;
    const bool pin = !m_subPage->getTab()->isPinned();
    addTabAction("pinAction", pin ? tr("Pin tab") : tr("Unpin tab"),
                 [pin](KVireoSubPage &subPage) { subPage.getTab()->setPinned(pin); });
}

void KVireoTabMenu::addTabStandAloneWindowAction()
{
    if (!hasTab())
        return;
    if (m_subPage->mainWindow()->headerbarType() == KVireoMainWindow::StandAloneHeaderbar) {
        addTabAction("standAloneAction", tr("Move to main window"),
                     [](KVireoSubPage &subPage) { moveTo(tabbedWindow(), subPage); });
    } else {
        addTabAction("standAloneAction", tr("Move to new window"), [](KVireoSubPage &subPage) {
            moveTo(new KVireoMainWindow(KVireoMainWindow::StandAloneHeaderbar), subPage);
        });
    }
}

void KVireoTabMenu::addTabWorkAreaAction()
{
    if (!hasTab())
        return;
    if (workarea::contains(*m_subPage))
        addTabAction("workAreaAction", tr("Remove from work area"), workarea::remove);
    else
        addTabAction("workAreaAction", tr("Add to work area"), workarea::add);
}

void KVireoTabMenu::addTabCloseAction()
{
    addTabAction("closeAction", tr("Close"), &KVireoSubPage::close);
}

void KVireoTabMenu::addTabCloseOtherAction()
{
    addTabAction("closeOthersAction", tr("Close other tabs"), closeOtherTabs)
        ->setEnabled(hasTab() && hasOtherClosableTabs(*m_subPage));
}

bool KVireoTabMenu::hasTab() const
{
    return m_subPage && m_subPage->getTab();
}

QAction *KVireoTabMenu::addTabAction(const char *name, const QString &text,
                                     std::function<void(KVireoSubPage &)> run)
{
    QAction *action = addAction(text, this, [this, run = std::move(run)] {
        if (hasTab()) // It can close while its menu is open.
            run(*m_subPage);
    });
    action->setObjectName(name);
    return action;
}
