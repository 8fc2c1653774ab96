/*
 * Hosts one browser widget in a page and decides when it is built. A call to load, direct or from
 * the first show, queues a single creation, while adoptView builds the browser at once around an
 * existing view. Both paths end in onCreateSucceeded, which connects the widget and then calls
 * setupBrowser. An optional cover shares the browser's grid cell until a real address has loaded.
 */
#include "vireohost/browser/kvireobrowserpagebase.h"

#include "vireohost/browser/kvireocommonjsapi.h"
#include "vireohost/tabs/kvireosubpage.h"

#include <QGridLayout>
#include <QScopedValueRollback>

namespace {

constexpr char kBlankUrl[] = "about:blank";

} // namespace

KVireoBrowserPageBase::KVireoBrowserPageBase(QWidget *parent, const QString &pageName,
                                             KxWebViewContainer::ImplementationType browserType,
                                             const QString &browserId, int jsApiFlag)
    : KVireoBrowserPageRoot(parent)
    , m_browserType(browserType)
    , m_browserId(browserId)
    , m_jsApiFlag(jsApiFlag)
    , m_layout(new QGridLayout(this))
{
    setObjectName(pageName);
    m_layout->setContentsMargins({});
}

KVireoBrowserPageBase::~KVireoBrowserPageBase()
{
    delete m_browser; // Its script object may still ask for the page's window.
}

void KVireoBrowserPageBase::load()
{
    // The flag is cleared before the creation is queued, so repeated calls, such as one from each
    // showEvent, build nothing more.
    if (!std::exchange(m_needsBrowser, false))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The page may have been closed between the request and this call.
            if (!isClosed())
                onCreateSucceeded(createBrowser());
        },
        Qt::QueuedConnection);
}

void KVireoBrowserPageBase::avoidCreatingBrowser()
{
    m_needsBrowser = false;
}

void KVireoBrowserPageBase::adoptView(KxWebViewContainer *container)
{
    m_hasAdoptedView = true;
    KVireoBrowserWidgetBase *browser = createBrowser();
    // onCreateSucceeded runs setupBrowser, whose load would build a second view. While this flag
    // is set, load returns at once. It falls back to false when the function returns, so later
    // loads work. The container is set last because its signals need the connections made in
    // onCreateSucceeded.
    const QScopedValueRollback keepContent(browser->m_ignoresLoads, true);
    onCreateSucceeded(browser);
    browser->setContainer(container);
}

KVireoBrowserWidgetBase *KVireoBrowserPageBase::browserWidget() const
{
    return m_browser;
}

void KVireoBrowserPageBase::setupBrowser(KVireoBrowserWidgetBase *browser)
{
    browser->load(defaultUrl());
}

void KVireoBrowserPageBase::createJsApi(KxWebViewContainer *container, QObject **api)
{
    *api = new KVireoCommonJSAPI(container);
}

QString KVireoBrowserPageBase::defaultUrl() const
{
    return kBlankUrl;
}

void KVireoBrowserPageBase::showEvent(QShowEvent *event)
{
    load();
    KVireoBrowserPageRoot::showEvent(event);
}

void KVireoBrowserPageBase::setNeedUpdateCookies(bool /*need*/) {}

void KVireoBrowserPageBase::setLoadingPolicy(const KVireoLoadingPolicy &policy)
{
    // The page owns the cover it is given: a replaced one is deleted here, an unwanted one in
    // removeCover.
    delete m_cover;
    m_cover = policy.loadingWidget;
    if (!m_cover)
        return;
    // An adopted view may stay blank, for its opener to write into.
    if (!policy.show || m_hasAdoptedView) {
        removeCover();
        return;
    }
    m_cover->setParent(this, Qt::Widget);
    m_layout->addWidget(m_cover, 0, 0);
    m_cover->show();
    m_cover->raise();
}

void KVireoBrowserPageBase::onWebviewCreated(KxWebViewContainer * /*container*/) {}

void KVireoBrowserPageBase::onTitleChanged(const QString &title)
{
    if (KVireoSubPage *subPage = initialSubPage())
        subPage->setWindowTitle(title);
}

void KVireoBrowserPageBase::onCreateSucceeded(KVireoBrowserWidgetBase *browser)
{
    using Browser = KVireoBrowserWidgetBase;
    using Page = KVireoBrowserPageBase;
    m_browser = browser;
    m_layout->addWidget(browser, 0, 0);
    browser->show();
    setFocusProxy(browser);

    // These connections must precede setupBrowser, because the first load builds the view and
    // emits webviewCreated and creatingApi before it returns.
    connect(browser, &Browser::webviewCreated, this, &Page::onWebviewCreated);
    connect(browser, &Browser::creatingApi, this, &Page::createJsApi);
    connect(browser, &Browser::titleChanged, this, &Page::onTitleChanged);
    connect(browser, &Browser::loadFinished, this, [this](bool ok) {
        // A successful load of about:blank keeps the cover. A failed load, or one that ends at
        // another address, removes it.
        if (!ok || m_browser->currentUrl() != kBlankUrl)
            removeCover();
    });
    setupBrowser(browser);
    if (isVisible())
        setFocus();
}

KVireoBrowserWidgetBase *KVireoBrowserPageBase::createBrowser()
{
    return new KVireoBrowserWidgetBase(this, m_browserType, m_browserId, m_jsApiFlag);
}

void KVireoBrowserPageBase::removeCover()
{
    if (!m_cover)
        return;
    m_cover->hide();
    m_cover->deleteLater();
}
