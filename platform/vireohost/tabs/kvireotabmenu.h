#pragma once

#include <QMenu>

class KVireoSubPage;

/// A tab's context menu, with the actions that the shell offers for every tab.
class KVireoTabMenu : public QMenu
{
    Q_OBJECT

public:
    explicit KVireoTabMenu(KVireoSubPage *subPage, QWidget *parent = nullptr);

    void addTabFixRelatedAction();
    void addTabStandAloneWindowAction();
    void addTabWorkAreaAction();
    void addTabCloseAction();
    void addTabCloseOtherAction();
};
