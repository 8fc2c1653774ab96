#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>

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

private:
    bool hasTab() const;
    QAction *addTabAction(const char *name, const QString &text,
                          std::function<void(KVireoSubPage &)> run);

    QPointer<KVireoSubPage> m_subPage;
};
