#include "vireohost/tabs/kvireotabbar.h"

#include "vireohost/kvireoapplication.h"
#include "vireohost/services/shellrequests.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/tabs/kvireotab.h"
#include "vireohost/tabs/kvireotabmenu.h"
#include "vireohost/window/kvireomainwindow.h"
#include "vireohost/window/shelllook.h"

#include <tsulite/lite/klitestyle.h>

#include <QHBoxLayout>
#include <QHoverEvent>
#include <QTabBar>
#include <QToolButton>

namespace {

constexpr char kStyle[] = R"(
    QTabBar { outline: none; }
    QTabBar::tab {
        background: transparent; color: $secondary; border: none;
        border-top-left-radius: 8px; border-top-right-radius: 8px;
        height: 34px; max-width: 220px; margin-right: 2px; padding: 0 0 0 12px;
    }
    QTabBar::tab:hover { background: $hover; color: $text; }
    QTabBar::tab:selected { background: $surface; color: $text; }
    QTabBar::tear { width: 0; }
    QTabBar > QToolButton { background: $frame; border: none; border-radius: 0; }
    #tabButton { background: transparent; border-radius: 4px; margin-right: 8px; padding: 0; }
    #tabButton:hover { background: $hover; })";

/// Tabs stand in the order of their ranks.
int rankOf(const KVireoTab *tab)
{
    return tab->isPermanent() ? 0 : tab->isPinned() ? 1 : 2;
}

QString toolTipOf(const KVireoSubPage &subPage)
{
    QString text = "<b>" + subPage.windowTitle().toHtmlEscaped() + "</b>";
    if (!subPage.location().isEmpty())
        text += "<br>" + subPage.location().toHtmlEscaped();
    return "<p style='white-space: pre'>" + text + "</p>";
}

/// Ends a tab that has no button.
QWidget *createGap()
{
    auto *gap = new QWidget;
    gap->setFixedSize(KLiteStyle::dpiScaledSize(8, 8));
    return gap;
}

} // namespace

KVireoTabBar::KVireoTabBar(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QTabBar)
{
    m_bar->setObjectName("tabBar");
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_bar->setMovable(true);
    m_bar->setElideMode(Qt::ElideRight);
    m_bar->setIconSize(KLiteStyle::dpiScaledSize(16, 16));
    m_bar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_bar->installEventFilter(this);
    setSkinnedStyleSheet(m_bar, kStyle);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_bar);

    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (const KVireoTab *tab = tabAt(index))
            tab->subPage()->activate({}, false);
    });
    connect(m_bar, &QTabBar::tabMoved, this, [this](int from, int to) { m_tabs.move(from, to); });
    connect(m_bar, &QWidget::customContextMenuRequested, this, &KVireoTabBar::showMenu);
}

int KVireoTabBar::count() const
{
    return m_tabs.size();
}

KVireoTab *KVireoTabBar::tabAt(int index) const
{
    return m_tabs.value(index);
}

KVireoTab *KVireoTabBar::currentTab() const
{
    return m_history.value(0);
}

KVireoTab *KVireoTabBar::previousTab() const
{
    return m_history.value(1);
}

KVireoTab *KVireoTabBar::tabOf(const KVireoSubPage *subPage) const
{
    return subPage ? tabAt(indexOf(subPage->getTab())) : nullptr;
}

int KVireoTabBar::indexOf(const KVireoTab *tab) const
{
    return m_tabs.indexOf(const_cast<KVireoTab *>(tab));
}

void KVireoTabBar::moveTab(int from, int to)
{
    m_bar->moveTab(from, qBound(0, to, count() - 1));
    restoreOrder();
}

bool KVireoTabBar::closeTabs(const std::function<bool(const KVireoSubPage &)> &condition)
{
    // Closing can run a dialog, during which any tab may go.
    QList<QPointer<KVireoSubPage>> subPages;
    for (const KVireoTab *tab : qAsConst(m_tabs)) {
        if (!tab->isPermanent() && condition(*tab->subPage()))
            subPages.prepend(tab->subPage());
    }
    for (const QPointer<KVireoSubPage> &subPage : qAsConst(subPages)) {
        if (!subPage)
            continue;
        subPage->activate({}, false); // Whoever is asked about a tab should see it.
        if (!subPage->close())
            return false;
    }
    return true;
}

void KVireoTabBar::sendToDevice(const QString &source, const QString &fileId,
                                const QString &fileName, const QString &filePath,
                                const QString &deviceId)
{
    noteShellRequest("sendToDevice", {{"source", source},
                                      {"fileId", fileId},
                                      {"fileName", fileName},
                                      {"filePath", filePath},
                                      {"deviceId", deviceId}});
    if (KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this))
        window->showNotice(tr("There is no device to send \"%1\" to.").arg(fileName));
}

bool KVireoTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) // A drag may have ended anywhere.
        QMetaObject::invokeMethod(this, &KVireoTabBar::restoreOrder, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void KVireoTabBar::addTab(KVireoTab *tab)
{
    const int index = m_yielding ? indexOf(m_yielding) : count();
    m_yielding.clear();
    m_tabs.insert(index, tab);
    m_history.append(tab);
    {
        const QSignalBlocker blocker(m_bar);
        m_bar->insertTab(index, {});
    }
    m_bar->setTabButton(index, QTabBar::RightSide,
                        tab->isPermanent() ? createGap() : createTabButton(tab));
    tab->m_delegate = tab->subPage()->createTabDelegate(tab);
    updateTab(tab);
}

void KVireoTabBar::removeTab(KVireoTab *tab)
{
    const bool wasCurrent = tab == currentTab();
    const int index = indexOf(tab);
    m_tabs.removeAt(index);
    m_history.removeOne(tab);
    {
        const QSignalBlocker blocker(m_bar);
        m_bar->removeTab(index);
    }
    delete tab;
    if (wasCurrent && currentTab())
        currentTab()->subPage()->activate({}, false);
    emit changed();
}

void KVireoTabBar::setCurrentTab(KVireoTab *tab)
{
    m_history.move(m_history.indexOf(tab), 0);
    {
        const QSignalBlocker blocker(m_bar);
        m_bar->setCurrentIndex(indexOf(tab));
    }
    emit changed();
}

void KVireoTabBar::updateTab(KVireoTab *tab)
{
    const int index = indexOf(tab);
    m_bar->setTabText(index, asMenuText(tab->subPage()->windowTitle()));
    m_bar->setTabIcon(index, tab->icon());
    m_bar->setTabToolTip(index, toolTipOf(*tab->subPage()));
    if (auto *button = qobject_cast<QToolButton *>(m_bar->tabButton(index, QTabBar::RightSide))) {
        button->setIcon(shellIcon(tab->isPinned() ? "pin" : "close"));
        button->setToolTip(tab->isPinned() ? tr("Unpin") : tr("Close"));
    }
    emit changed();
}

void KVireoTabBar::restoreOrder()
{
    std::vector<KVireoTab *> ordered(m_tabs.cbegin(), m_tabs.cend());
    std::ranges::stable_sort(ordered, {}, rankOf);
    for (int index = 0; index < count(); ++index)
        m_bar->moveTab(indexOf(ordered[index]), index);
}

QWidget *KVireoTabBar::createTabButton(KVireoTab *tab)
{
    auto *button = new QToolButton;
    button->setObjectName("tabButton");
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(KLiteStyle::dpiScaledSize(28, 20));
    button->setIconSize(KLiteStyle::dpiScaledSize(14, 14));
    connect(button, &QToolButton::clicked, tab, [tab] {
        if (tab->isPinned())
            tab->setPinned(false);
        else
            tab->subPage()->close();
    });
    return button;
}

void KVireoTabBar::showMenu(const QPoint &position)
{
    const KVireoTab *tab = tabAt(m_bar->tabAt(position));
    if (!tab)
        return;
    auto *menu = new KVireoTabMenu(tab->subPage(), window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    tab->subPage()->doAttachContextMenuActions(menu);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // The pointer leaves under the menu, where the bar would never hear of it.
    QHoverEvent leave(QEvent::HoverLeave, {}, position);
    QApplication::sendEvent(m_bar, &leave);
    menu->popup(m_bar->mapToGlobal(position));
}
