#pragma once

#include <QFrame>

class KVireoTabBar;
class QMenu;
class QToolButton;

/// The top of a window: its tabs, the work area, the skin switch and the account.
class KVireoHeaderBar : public QFrame
{
    Q_OBJECT

public:
    explicit KVireoHeaderBar(KVireoTabBar *tabBar, QWidget *parent = nullptr);

private:
    QToolButton *addButton(const char *name);
    void addMenu(QToolButton *button, void (KVireoHeaderBar::*fill)(QMenu *));
    void addWorkAreaButton();
    void addSkinButton();
    void addAccountButton();
    void fillWorkAreaMenu(QMenu *menu);
    void fillAccountMenu(QMenu *menu);
};
