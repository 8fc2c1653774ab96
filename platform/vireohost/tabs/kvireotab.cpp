#include "vireohost/tabs/kvireotab.h"

#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/tabs/kvireotabbar.h"
#include "vireohost/window/shelllook.h"

KVireoTab::KVireoTab(KVireoSubPage *subPage, KVireoTabBar *bar)
    : QObject(bar)
    , m_subPage(subPage)
    , m_bar(bar)
    , m_isPermanent(subPage->page()->widgetType() == KVireoPluginWidget::NewDocs)
{
}

QIcon KVireoTab::icon() const
{
    if (!m_icon.isNull())
        return m_icon;
    if (m_delegate && !m_delegate->defaultIcon().isNull())
        return m_delegate->defaultIcon();
    return shellIcon("document");
}

void KVireoTab::setIcon(const QIcon &icon)
{
    m_icon = icon;
}

void KVireoTab::update()
{
    m_bar->updateTab(this);
}

void KVireoTab::setPinned(bool pinned)
{
    m_isPinned = pinned;
    update();
    m_bar->restoreOrder();
}

void KVireoTab::setAllowReAttachSubwindow(bool allow)
{
    m_allowsReAttach = allow;
}

void KVireoTab::reAttachSubPage(KVireoSubPage *subPage)
{
    if (!m_allowsReAttach || m_isPermanent || m_isPinned)
        return;
    if (subPage)
        m_bar->moveTab(m_bar->indexOf(subPage->getTab()), m_bar->indexOf(this));
    else
        m_bar->m_yielding = this;
}

KVireoTabDelegate::KVireoTabDelegate(KVireoTab *tab)
    : QObject(tab)
{
}
