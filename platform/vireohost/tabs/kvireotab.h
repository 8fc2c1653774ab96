#pragma once

#include <QIcon>
#include <QObject>

class KVireoSubPage;

/// One tab of the tab bar.
class KVireoTab : public QObject
{
    Q_OBJECT

public:
    /// Null for a tab that is waiting for its next sub-page.
    KVireoSubPage *subPage() const;

    QIcon icon() const;
    void setIcon(const QIcon &icon);
    void update();

    void setAllowReAttachSubwindow(bool allow);
    /// With null, and when allowed, the tab that opens next takes this one's place in the bar. The
    /// new-documents tab is always there, and stays as it is.
    void reAttachSubPage(KVireoSubPage *subPage);
};

/// Decides how a tab looks. The tab owns it.
class KVireoTabDelegate : public QObject
{
    Q_OBJECT

public:
    explicit KVireoTabDelegate(KVireoTab *tab);

    QIcon defaultIcon() const;
    void setDefaultIcon(const QIcon &icon);
};
