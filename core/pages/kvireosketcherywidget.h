/*
 * Declares the embedded form of the diagram application, with one derived class for flowcharts and
 * one for mind maps. The base class handles the browser, the waiting stage and the forwarding of
 * signals, while the derived classes add their type and a factory with the matching address. Tab
 * clicks enter through the derived slot and reach the script bridge as a signal if the type fits.
 */
#pragma once

#include <vireohost/browser/kvireobrowserwidgetbase.h>
#include <vireohost/pages/kvireopluginwidget.h>

#include <QPointer>

class QStackedLayout;

/// The diagram web application inside the shell's new-documents page. A waiting animation stands in
/// for it until its script is ready.
class KVireoSketcheryWidget : public KVireoPluginWidget, public KVireoBrowserCreator
{
    Q_OBJECT

public:
    KVireoSketcheryWidget(QWidget *parent, QString startUrl);

signals:
    // A receiver answers through handled, so it has to be connected directly and set the value
    // before returning.
    void cefKeyEvent(Qt::KeyboardModifiers modifiers, int key, bool pressed, bool &handled);
    void loadStart(KxWebViewFrame *frame);
    void faviconChange(const QList<QIcon> &icons);
    void openSketcheryFile(const QString &fileId);
    void titleChanged(const QString &title);
    void sketcheryFileAddCompleted(bool ok);
    void jumpToNewDocSpecificTab(const QString &tabId, const QString &params);
    void sigVireoNewDocsTabClicked();

protected:
    // Shared by the slots of both derived classes, which pass the clicked tab's type unchanged.
    void passOnTabClick(int type);

protected slots:
    void onWebviewCreated(KxWebViewContainer *container);

private slots:
    void onCreatingApi(KxWebViewContainer *container, QObject **api);
    void onCreateSucceeded(KVireoBrowserWidgetBase *browser);
    void onUserInfoChange();
    void onOpenSketcheryFile(const QString &fileId);
    void onReload();
    void onSubPageActived();
    void onWebScriptReady();

private:
    // Null until creation succeeds, so slots that can run earlier test it first.
    QPointer<KVireoBrowserWidgetBase> m_browser;
    QStackedLayout *m_stack;
    // Changed at most in the constructor, and given to the browser when that has been created.
    QString m_startUrl;
    QString m_parentId = "0";
    // Set when the script asks to open a file and not reset afterwards, so later account changes
    // also load the error page.
    bool m_fileOpened = false;
};

class KVireoSketcheryWidget_Flow : public KVireoSketcheryWidget
{
    Q_OBJECT

public:
    using KVireoSketcheryWidget::KVireoSketcheryWidget;
    // The new widget belongs to parent, which may also carry the one-time start hint that the
    // constructor reads.
    static KVireoSketcheryWidget_Flow *createForNewDocs(QWidget *parent);

    WidgetType widgetType() const override { return SketcheryFlowWidget; }

public slots:
    void onVireoNewDocsTabClicked(int type) { passOnTabClick(type); }
};

class KVireoSketcheryWidget_Mind : public KVireoSketcheryWidget
{
    Q_OBJECT

public:
    using KVireoSketcheryWidget::KVireoSketcheryWidget;
    static KVireoSketcheryWidget_Mind *createForNewDocs(QWidget *parent);

    WidgetType widgetType() const override { return SketcheryMindWidget; }

public slots:
    void onVireoNewDocsTabClicked(int type) { passOnTabClick(type); }
};
