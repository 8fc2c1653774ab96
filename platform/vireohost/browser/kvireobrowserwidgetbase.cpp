/*
 * Wraps a web view in a widget with a read-only address field and a progress bar, and passes the
 * view's signals on to the owner. The view comes from the first load or from a page that hands one
 * over, and both ways go through setContainer, which connects it before announcing it. Windows
 * opened by the content become new pages in the same main window. A separate function builds such
 * a widget from the event loop for a creator.
 */
#include "vireohost/browser/kvireobrowserwidgetbase.h"

#include "vireohost/browser/kvireobrowserpage.h"
#include "vireohost/kvireoapplication.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireomainwindow.h"
#include "vireohost/window/shelllook.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/lite/klitestyle.h>
#include <tsulite/script/kxwebviewasynjsobject.h>

#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace {

enum Row { AddressRow, ViewRow };

constexpr char kProgressStyle[] = R"(
    QProgressBar { background: transparent; border: none; min-height: 2px; max-height: 2px; }
    QProgressBar::chunk { background: $accent; })";

} // namespace

// Members are initialised in the order of their declaration. createAddressBar already uses
// m_address, so m_address must stay declared before m_addressBar.
KVireoBrowserWidgetBase::KVireoBrowserWidgetBase(QWidget *parent,
                                                 KxWebViewContainer::ImplementationType browserType,
                                                 QString browserId, int jsApiFlag)
    : QWidget(parent)
    , m_browserType(browserType)
    , m_browserId(std::move(browserId))
    , m_jsApiFlag(jsApiFlag)
    , m_layout(new QGridLayout(this))
    , m_address(new QLineEdit)
    , m_addressBar(createAddressBar())
    , m_progress(new QProgressBar(this))
{
    // With both ends of the range at 0, Qt draws a busy bar instead of a percentage. The bar lies
    // over the view in ViewRow, so showing it does not shift the page.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    setSkinnedStyleSheet(m_progress, kProgressStyle);

    m_layout->setContentsMargins({});
    m_layout->setSpacing(0);
    m_layout->setRowStretch(ViewRow, 1);
    m_layout->addWidget(m_addressBar, AddressRow, 0);
    m_layout->addWidget(m_progress, ViewRow, 0, Qt::AlignTop);
}

KVireoBrowserWidgetBase::~KVireoBrowserWidgetBase()
{
    // A view reports the end of its load as it goes, and our owner is half gone by now.
    if (m_container)
        m_container->blockSignals(true);
}

void KVireoBrowserWidgetBase::load(const QString &url)
{
    // Set while a page adopts a view, whose content a load would replace.
    if (m_ignoresLoads)
        return;
    // The view is built and announced before the address is loaded, so listeners can prepare it
    // first. The pointer clears itself when a view is destroyed, and the next load then builds
    // another.
    if (!m_container)
        setContainer(new KxWebViewContainer(this, m_browserType, m_browserId, m_jsApiFlag));
    m_address->setText(url);
    m_address->setCursorPosition(0);
    m_container->load(QUrl(url));
}

void KVireoBrowserWidgetBase::setStartupUrl(const QString &url)
{
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            // Tested when the queued call runs, not when it is made: if a load has built the view
            // in the meantime, its address wins.
            if (!m_container)
                load(url);
        },
        Qt::QueuedConnection);
}

void KVireoBrowserWidgetBase::reload()
{
    if (m_container)
        m_container->reload();
}

QString KVireoBrowserWidgetBase::currentUrl() const
{
    return m_container ? m_container->url().toString(QUrl::FullyEncoded) : QString();
}

KxWebViewContainer *KVireoBrowserWidgetBase::currentContainer() const
{
    return m_container;
}

void KVireoBrowserWidgetBase::setOption(Option option, bool on)
{
    // Options are bits. Both together are 32 | 8192 = 8224, and turning Zoom off leaves 32. The
    // value is kept even without a view, and setContainer applies it later.
    m_options = on ? m_options | option : m_options & ~option;
    applyOptions();
}

void KVireoBrowserWidgetBase::setAddressBarVisible(bool visible)
{
    m_addressBar->setVisible(visible);
}

void KVireoBrowserWidgetBase::setProgressBarVisible(bool visible)
{
    // Hiding works at once, but showing waits for the next loadStarted.
    m_showsProgress = visible;
    if (!visible)
        m_progress->hide();
}

void KVireoBrowserWidgetBase::setFocusOnActivation(bool on)
{
    m_focusOnActivation = on;
}

void KVireoBrowserWidgetBase::setCreateInfo(const KVireoBrowserCreateInfo &info)
{
    m_createInfo = info;
}

void KVireoBrowserWidgetBase::notifySubPageActived()
{
    if (m_focusOnActivation)
        setFocus();
}

void KVireoBrowserWidgetBase::runMenuItem(const QString &id)
{
    // Without a view or a script object there is nothing to call, and the click has no effect.
    if (KxWebViewAsynJSObject *api = m_container ? m_container->jsObject() : nullptr)
        api->callbackToJS("onMenuItemTriggered", JsonHelper::variantMapSerialize({{"id", id}}),
                          true);
}

QWidget *KVireoBrowserWidgetBase::createAddressBar()
{
    auto *reloadButton = new QToolButton;
    reloadButton->setObjectName("reloadButton");
    reloadButton->setAutoRaise(true);
    reloadButton->setIcon(shellIcon("reload"));
    reloadButton->setToolTip(tr("Reload"));
    connect(reloadButton, &QToolButton::clicked, this, &KVireoBrowserWidgetBase::reload);

    // Loading an address vouches for it, so none can be typed in.
    m_address->setReadOnly(true);
    m_address->setObjectName("addressField");

    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    const int margin = KLiteStyle::dpiScaled(6);
    layout->setContentsMargins(margin, margin, margin, margin);
    // The layout makes the bar the parent of both widgets, which were created without one.
    layout->addWidget(reloadButton);
    layout->addWidget(m_address);
    return bar;
}

void KVireoBrowserWidgetBase::setContainer(KxWebViewContainer *container)
{
    m_container = container;
    m_layout->addWidget(container, ViewRow, 0);
    container->show();
    // The view was added to the same cell after the progress bar and would otherwise cover it.
    m_progress->raise();
    // Read before the proxy is set, because hasFocus then asks the proxy instead of this widget. A
    // focus held here is passed on to the web view by setFocus.
    const bool hadFocus = hasFocus();
    setFocusProxy(container->getWebView());
    if (hadFocus)
        setFocus();
    applyOptions();
    connectContainer();

    emit webviewCreated(container);
    // A receiver fills this in through the pointer during the emission, so it has to be connected
    // directly. The cast also skips a null or an object of another type.
    QObject *api = nullptr;
    emit creatingApi(container, &api);
    if (auto *scriptObject = qobject_cast<KxWebViewAsynJSObject *>(api))
        container->setJsObject(scriptObject);
}

void KVireoBrowserWidgetBase::connectContainer()
{
    using View = KxWebViewContainer;
    using Browser = KVireoBrowserWidgetBase;
    connect(m_container, &View::loadStart, this, &Browser::loadStart);
    connect(m_container, &View::faviconChange, this, &Browser::faviconChange);
    // The parameter handled is a reference, so a receiver's answer reaches the view only if it
    // runs during the emission.
    connect(m_container, &View::cefKeyEvent, this, &Browser::cefKeyEvent, Qt::DirectConnection);
    connect(m_container, &View::titleChanged, this, &Browser::titleChanged);
    connect(m_container, &View::popupOpened, this, &Browser::openPopupAsPage);
    connect(m_container, &View::closeRequested, this,
            [this] { emit closeBrowserPage(currentUrl()); });
    connect(m_container, &View::loadStarted, this,
            [this] { m_progress->setVisible(m_showsProgress); });
    connect(m_container, &View::loadFinished, this, &Browser::onLoadFinished);
}

void KVireoBrowserWidgetBase::applyOptions()
{
    if (!m_container)
        return;
    m_container->setContextMenuEnabled(m_options & ContextMenu);
    m_container->setZoomEnabled(m_options & Zoom);
}

void KVireoBrowserWidgetBase::onLoadFinished(bool ok)
{
    m_progress->hide();
    // Shows where the load ended, which after a redirect is not the address that load put here.
    m_address->setText(currentUrl());
    m_address->setCursorPosition(0);
    emit loadFinished(ok);
}

void KVireoBrowserWidgetBase::openPopupAsPage(KxWebViewContainer *popup)
{
    const KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this);
    KVireoBrowserPageBase *page = nullptr;
    if (window) {
        page = m_createInfo.pageFactory ? m_createInfo.pageFactory->create()
                                        : new KVireoBrowserPage(nullptr);
    }
    // There is no page when this widget is outside a main window or the factory returns null. The
    // popup is then dropped, with deleteLater because it is still being passed through a signal.
    if (!page) {
        popup->deleteLater();
        return;
    }
    // The order matters. Adding the page to the window may show it, and showEvent would then queue
    // a browser of its own if the flag were still set. The view is adopted once the page has its
    // place in the window.
    page->avoidCreatingBrowser();
    window->centralArea()->adoptPage(page);
    page->adoptView(popup);
}

KVireoBrowserCreator::KVireoBrowserCreator()
    : m_notifier(std::make_unique<Notifier>())
{
}

// Defined here because unique_ptr needs the complete Notifier type to delete it, and the class
// only declares it in advance.
KVireoBrowserCreator::~KVireoBrowserCreator() = default;

KVireoBrowserCreator::Notifier *KVireoBrowserCreator::creatorNotifier() const
{
    return m_notifier.get();
}

void CreateVireoBrowserWidget(QWidget *parent, KVireoBrowserCreator *creator,
                              KxWebViewContainer::ImplementationType browserType,
                              const QString &browserId, const QString &pageName, int jsApiFlag)
{
    // The creator may be destroyed before the queued call runs. It owns the notifier, so this
    // pointer then turns null and no browser is built. The lambda does not use the creator itself.
    const QPointer notifier(creator->creatorNotifier());
    const auto create = [=] {
        if (!notifier)
            return;
        auto *browser = new KVireoBrowserWidgetBase(parent, browserType, browserId, jsApiFlag);
        browser->setObjectName(pageName);
        emit notifier->createSucceeded(browser);
    };
    // With the parent as the context object, Qt discards the call if the parent is destroyed
    // first.
    QMetaObject::invokeMethod(parent, create, Qt::QueuedConnection);
}
