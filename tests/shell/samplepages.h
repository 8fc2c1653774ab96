/*
 * Gives the window tests pages and views that need no browser. A SampleItem registers itself with
 * the widget factory under a type, and its create() builds the Widget when the host asks for one.
 * ShellTest holds such an item for SamplePage, so open() can reach the page by its address and
 * tabs() can put the state of the tab bar into one string. SampleView records the slots called on
 * it, and its signals let a test play the view's part.
 */
#pragma once

#include "tests/support/suitetest.h"

#include <vireohost/browser/kvireobrowserpagebase.h>
#include <vireohost/pages/kvireopluginwidgetfactory.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/tabs/kvireotabbar.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

/// An add-on's page without a browser. Its tab is named after its file id.
class SamplePage : public KVireoPage
{
    Q_OBJECT

public:
    using KVireoPage::KVireoPage;

    WidgetType widgetType() const override { return SketcheryFlow; }
    QString pageTitle() const override { return ids.value(0); }
    bool openDocuments(const QStringList &params, const QVariantList &, ProxyStrategy,
                       KVireoSubPage *, const QVariantMap &, bool) override;
    bool openDocumentRecords(const QVector<KVireoOpenRecord> &records, ProxyStrategy,
                             KVireoSubPage *) override;
    KVireoSubPage *createSubPage(KVireoSubPages *parent) override;

    // The first element is the tab's title; while the list is empty, so is the title.
    QStringList ids;
    /// Stands for the save dialog: false keeps the tab.
    std::function<bool()> mayClose = [] { return true; };
};

/// An add-on's view of the new-documents page.
class SampleView : public KVireoPluginWidget
{
    Q_OBJECT

public:
    using KVireoPluginWidget::KVireoPluginWidget;

    WidgetType widgetType() const override { return Invalid; }

    // Types in the order they arrived, repeats included.
    QList<int> clicks;
    int activations = 0;

public slots:
    void onVireoNewDocsTabClicked(int type) { clicks << type; }
    void onSubPageActived() { ++activations; }

signals:
    void openSketcheryFile(const QString &fileId);
    void jumpToNewDocSpecificTab(const QString &tabId, const QString &params);
};

template<class Widget>
class SampleItem : public KVireoPluginWidgetFactoryItemBase
{
public:
    // Registers this very object, so an item has to be declared before the window or page that
    // should find it.
    explicit SampleItem(KVireoPluginWidget::WidgetType type)
        : KVireoPluginWidgetFactoryItemBase(type)
    {
        KVireoPluginWidgetFactory::registerPagePlugin(this);
    }

    KVireoPluginWidget *create(QWidget *parent) override { return new Widget(parent); }
    // Says yes to whatever name is asked for, so a lookup by method does not rule the item out.
    bool hasMethod(const QString &) const override { return true; }
};

class ShellTest : public SuiteTest
{
protected:
    SamplePage *open(const QString &fileId);
    /// The titles of the window's tabs, with a star behind the current one.
    static QString tabs(const KVireoMainWindow *window);
    QString tabs() { return tabs(window()); }

private:
    // Registered while the fixture is built, before the body of a test runs.
    SampleItem<SamplePage> m_item{KVireoPluginWidget::SketcheryFlow};
};
