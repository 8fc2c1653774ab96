#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

class KVireoSubPage;
class KVireoTabBar;
class KVireoTabDelegate;

/// One tab of the tab bar. It lives as long as its sub-page is in that bar.
class KVireoTab : public QObject
{
    Q_OBJECT

public:
    KVireoTab(KVireoSubPage *subPage, KVireoTabBar *bar);

    KVireoSubPage *subPage() const { return m_subPage; }
    KVireoTabBar *tabBar() const { return m_bar; }

    /// The one that was set, or else the delegate's.
    QIcon icon() const;
    void setIcon(const QIcon &icon);
    void update();

    /// True for the new-documents tab, which is always there and always first.
    bool isPermanent() const { return m_isPermanent; }
    /// A pinned tab stands before the others, and only closes with its window or its page.
    bool isPinned() const { return m_isPinned; }
    void setPinned(bool pinned);

    void setAllowReAttachSubwindow(bool allow);
    /// When allowed, the sub-page's tab takes this one's place in the bar; with null, the tab that
    /// opens next does. This one moves up and stays until it is closed, so no page gets out of
    /// reach. A permanent or pinned tab keeps its place.
    void reAttachSubPage(KVireoSubPage *subPage);

private:
    KVireoSubPage *m_subPage;
    KVireoTabBar *m_bar;
    QPointer<KVireoTabDelegate> m_delegate;
    QIcon m_icon;
    bool m_isPermanent;
    bool m_isPinned = false;
    bool m_allowsReAttach = false;

    friend class KVireoTabBar;
};

/// Decides how a tab looks. The tab owns it.
class KVireoTabDelegate : public QObject
{
    Q_OBJECT

public:
    explicit KVireoTabDelegate(KVireoTab *tab);

    QIcon defaultIcon() const { return m_defaultIcon; }
    void setDefaultIcon(const QIcon &icon) { m_defaultIcon = icon; }

private:
    QIcon m_defaultIcon;
};
