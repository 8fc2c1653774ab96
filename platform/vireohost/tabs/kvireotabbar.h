#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class KVireoSubPage;
class KVireoTab;
class QTabBar;

/// A window's tabs. Sub-pages enter and leave it by themselves.
class KVireoTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit KVireoTabBar(QWidget *parent);

    int count() const;
    KVireoTab *tabAt(int index) const;
    KVireoTab *currentTab() const;
    /// The tab that was current before this one, or null.
    KVireoTab *previousTab() const;
    KVireoTab *tabOf(const KVireoSubPage *subPage) const;
    int indexOf(const KVireoTab *tab) const;
    /// No tab gets past the permanent or the pinned ones.
    void moveTab(int from, int to);

    /// Closes the tabs for which the condition holds through their `close`, last first. False as
    /// soon as one stays. The bar may be gone afterwards.
    bool closeTabs(const std::function<bool(const KVireoSubPage &)> &condition);

    /// Noted in "logs/shell.jsonl" under its name.
    void sendToDevice(const QString &source, const QString &fileId, const QString &fileName,
                      const QString &filePath, const QString &deviceId);

signals:
    /// A tab has come, gone, changed its looks or become current.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class KVireoSubPage;
    friend class KVireoTab;

    void addTab(KVireoTab *tab);
    void removeTab(KVireoTab *tab);
    void setCurrentTab(KVireoTab *tab);
    void updateTab(KVireoTab *tab);
    void restoreOrder();
    QWidget *createTabButton(KVireoTab *tab);
    void showMenu(const QPoint &position);

    QTabBar *m_bar;
    QList<KVireoTab *> m_tabs;      ///< In the order of `m_bar`.
    QList<KVireoTab *> m_history;   ///< The current one first.
    QPointer<KVireoTab> m_yielding; ///< The next tab takes its place.
};
