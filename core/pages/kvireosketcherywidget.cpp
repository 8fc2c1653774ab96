/*
 * Shows a waiting widget, creates a browser for the diagram application and swaps the browser in
 * when the web script reports ready or a time limit passes. Creation finishes in
 * onCreateSucceeded(), which wires the browser's signals and sets the start address. The script
 * bridge is made when the browser asks for it, and its requests are passed on as signals of this
 * widget. An account change replaces the content with the error page once a file has been opened.
 */
#include "core/pages/kvireosketcherywidget.h"

#include "bridge/kvireosketcheryapi.h"
#include "core/pages/diagramurls.h"
#include "core/pages/kvireonewdocswaitingwidget.h"
#include "core/pages/kvireosketcherypage.h"
#include "core/services/account.h"
#include "core/services/kfunctionsingleslot.h"

#include <tsulite/app/kaccountsdkproxy.h>

#include <QStackedLayout>

using namespace std::chrono_literals;

namespace {

using Browser = KVireoBrowserWidgetBase;
using Widget = KVireoSketcheryWidget;

// Counted from the browser's creation, not from the construction of the widget.
constexpr auto kLongestWait = 3000ms;
constexpr char kEntryProperty[] = "sketcheryfile";

} // namespace

KVireoSketcheryWidget::KVireoSketcheryWidget(QWidget *parent, QString startUrl)
    : KVireoPluginWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_startUrl(std::move(startUrl))
{
    // The parent leaves a one-time hint in this property. "autonew" adds source=srmenu to the
    // address, and any value is cleared so that the next widget does not see it.
    if (parent && parent->property(kEntryProperty).isValid()) {
        if (parent->property(kEntryProperty).toString() == "autonew")
            m_startUrl = appendToQuery(m_startUrl, "source=srmenu");
        parent->setProperty(kEntryProperty, {});
    }

    m_stack->setContentsMargins({});
    // The first widget added to a QStackedLayout becomes the current one, so the animation shows
    // until setCurrentWidget() is called.
    m_stack->addWidget(new KVireoNewDocsWaitingWidget(this));
    // Connected before creation starts, so the signal is not missed even if it comes during the
    // call below.
    connect(creatorNotifier(), &Notifier::createSucceeded, this, &Widget::onCreateSucceeded);
    CreateVireoBrowserWidget(this, this, KxWebViewContainer::Chromium,
                             KVireoSketcheryPage::kBrowserId, KVireoSketcheryPage::kPageName, 0);

    if (accountSdk()) {
        connect(accountSdk(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &Widget::onUserInfoChange);
    }
}

void KVireoSketcheryWidget::onCreateSucceeded(KVireoBrowserWidgetBase *browser)
{
    m_browser = browser;
    browser->setOption(Browser::Zoom, false);
    connect(browser, &Browser::creatingApi, this, &Widget::onCreatingApi);
    connect(browser, &Browser::loadStart, this, &Widget::loadStart);
    connect(browser, &Browser::faviconChange, this, &Widget::faviconChange);
    connect(browser, &Browser::titleChanged, this, &Widget::titleChanged);
    // The signal carries a bool by reference. A direct connection lets receivers set it before the
    // browser's emit returns, which a queued one could not do.
    connect(browser, &Browser::cefKeyEvent, this, &Widget::cefKeyEvent, Qt::DirectConnection);
    connect(browser, &Browser::webviewCreated, this, &Widget::onWebviewCreated);
    browser->setAddressBarVisible(false);
    browser->setStartupUrl(m_startUrl);
    browser->setOption(Browser::ContextMenu, false);
    browser->setFocusOnActivation(true);
    m_stack->addWidget(browser);

    // Shows the browser after 3000 ms even if the script never reports ready. The widget may be
    // deleted by then, hence the QPointer.
    singleShot(kLongestWait, [self = QPointer(this)] {
        if (self)
            self->onWebScriptReady();
    });
}

void KVireoSketcheryWidget::onWebviewCreated(KxWebViewContainer *container)
{
    if (container)
        container->setWebViewApiIntegrity(true);
}

void KVireoSketcheryWidget::onCreatingApi(KxWebViewContainer *container, QObject **api)
{
    using Bridge = KVireoSketcheryAPI;
    auto *bridge = new Bridge(container, nullptr, {}, m_parentId);
    *api = bridge;

    // Queued so that the script's call into the bridge returns before the file is opened.
    connect(bridge, &Bridge::openSketcheryFile, this, &Widget::onOpenSketcheryFile,
            Qt::QueuedConnection);
    connect(bridge, &Bridge::sig_reload, this, &Widget::onReload);
    connect(bridge, &Bridge::sketcheryFileAddCompleted, this, &Widget::sketcheryFileAddCompleted);
    connect(bridge, qOverload<const QString &, const QString &>(&Bridge::jumpToNewDocSpecificTab),
            this, &Widget::jumpToNewDocSpecificTab);
    connect(bridge, &Bridge::sigWebScriptReady, this, &Widget::onWebScriptReady);
    connect(this, &Widget::sigVireoNewDocsTabClicked, bridge, &Bridge::onVireoNewDocsTabClicked);
}

void KVireoSketcheryWidget::onWebScriptReady()
{
    // May run twice, from the script and from the timer. The second call selects the same widget
    // and changes nothing.
    if (m_browser)
        m_stack->setCurrentWidget(m_browser);
}

void KVireoSketcheryWidget::onOpenSketcheryFile(const QString &fileId)
{
    m_fileOpened = true;
    emit openSketcheryFile(fileId);
}

void KVireoSketcheryWidget::onUserInfoChange()
{
    // Before a file has been opened, an account change leaves the current page alone.
    if (m_browser && m_fileOpened)
        m_browser->load(errorPageUrl());
}

void KVireoSketcheryWidget::onReload()
{
    if (m_browser)
        m_browser->reload();
}

void KVireoSketcheryWidget::onSubPageActived()
{
    if (m_browser)
        m_browser->notifySubPageActived();
}

void KVireoSketcheryWidget::passOnTabClick(int type)
{
    // widgetType() is virtual, so the comparison uses the kind of the derived widget, and clicks
    // on other tabs are ignored.
    if (type == widgetType())
        emit sigVireoNewDocsTabClicked();
}

KVireoSketcheryWidget_Flow *KVireoSketcheryWidget_Flow::createForNewDocs(QWidget *parent)
{
    // The flag is added to the address here, so a widget built directly with the constructor does
    // not have it.
    auto *widget = new KVireoSketcheryWidget_Flow(parent, addNewDocsFlag(flowchartsUrl()));
    widget->setProperty("qtspyName", "VireoSketcheryWidget_Flow");
    return widget;
}

KVireoSketcheryWidget_Mind *KVireoSketcheryWidget_Mind::createForNewDocs(QWidget *parent)
{
    auto *widget = new KVireoSketcheryWidget_Mind(parent, addNewDocsFlag(mindMapsUrl()));
    widget->setProperty("qtspyName", "VireoSketcheryWidget_Mind");
    return widget;
}
