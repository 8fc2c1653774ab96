#pragma once

#include "vireohost/pages/kvireopage.h"

#include <QPointer>

class KVireoTab;
class KVireoTabDelegate;
class QCloseEvent;
class QMenu;

/// The tabs of one page, which owns this list.
class KVireoSubPages : public QObject
{
    Q_OBJECT

public:
    explicit KVireoSubPages(KVireoPage *page);

    KVireoPage *page() const;
    QList<KVireoSubPage *> all() const;
    /// Null when the page has no tab.
    KVireoSubPage *current() const;
};

/// What stands behind one tab.
class KVireoSubPage : public QObject
{
    Q_OBJECT

public:
    /// Whether closing the page's last tab closes the page.
    enum CloseMode { CloseTabOnly = 0, CloseWithPage = 1 };

    explicit KVireoSubPage(KVireoSubPages *parent);
    ~KVireoSubPage() override;

    KVireoPage *page() const;
    KVireoMainWindow *mainWindow() const;
    KVireoTab *getTab() const;

    QString windowTitle() const;
    void setWindowTitle(const QString &title);
    /// The tab's tool tip: where the document lies.
    QString location() const { return m_location; }
    void setLocation(const QString &location);
    void setWorkAreaItemId(const QString &id);
    void setCloseMode(CloseMode mode);
    /// Whether the user is offered to close it, which is not so for a pinned tab.
    bool isClosable() const;
    void activate(const QString &reason, bool raiseWindow);

    /// Sends a close event through `closeEvent`, `notifySourceAppOnClose` and `doCloseEvent`. False
    /// when the tab stays. A shell that is told to quit calls this base form, and so never asks.
    virtual bool close();
    virtual bool getWorkAreaRecoverItem(KVireoOpenRecord &item) const;
    virtual void notifySourceAppOnClose(QCloseEvent *event);
    virtual KVireoTabDelegate *createTabDelegate(KVireoTab *tab);
    /// The shell passes a `KVireoTabMenu`.
    virtual void doAttachContextMenuActions(QMenu *menu);

signals:
    void subPageActived();

protected:
    virtual void closeEvent(QCloseEvent *event);
    void doCloseEvent(QCloseEvent *event);

private:
    friend class KVireoCentralArea;
    friend class KVireoPage;
    friend class KVireoSubPages;

    void leaveTabBar();
    void discard();

    QPointer<KVireoTab> m_tab;
    QString m_title;
    QString m_location;
    QString m_workAreaItemId;
    CloseMode m_closeMode = CloseWithPage;
    bool m_isClosed = false;
};
