#pragma once

#include "vireohost/pages/kvireopage.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

class KVireoCentralArea;
class QButtonGroup;
class QLabel;
class QStackedLayout;

/// The first tab of a tabbed window. It switches between the embedded views, which it knows only
/// through the factory and by the names of their signals and slots.
class KVireoNewDocsPage : public KVireoPage
{
    Q_OBJECT

public:
    explicit KVireoNewDocsPage(KVireoCentralArea *parent);

    WidgetType widgetType() const override { return NewDocs; }
    QString pageTitle() const override;
    KVireoSubPage *createSubPage(KVireoSubPages *parent) override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    /// An id that holds "flow" or "mind" also switches to that view.
    void jumpToNewDocSpecificTab(const QString &tabId, const QString &params);
    void onFileOpened();

private:
    QWidget *createSwitch();
    void showChosenView();
    KVireoPluginWidget *createView(WidgetType type);
    void replaceSpentViews();

    QButtonGroup *m_choices; ///< Its ids are the views' widget types.
    QStackedLayout *m_stack;
    QLabel *m_missingNotice;
    QMap<WidgetType, QPointer<KVireoPluginWidget>> m_views;
    /// A view that has opened a file gives up for good when the account changes.
    QList<QPointer<QObject>> m_spentViews;
    QTimer m_showTimer; ///< Makes one notice of all that happens in one turn of the event loop.
};
