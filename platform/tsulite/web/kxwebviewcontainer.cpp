#include "tsulite/web/kxwebviewcontainer.h"

#include "tsulite/app/jsonhelper.h"
#include "tsulite/lite/kdrawhelper.h"
#include "tsulite/lite/klitestyle.h"
#include "tsulite/lite/kskin.h"
#include "tsulite/script/kxscriptchannel.h"
#include "tsulite/script/kxwebviewasynjsobject.h"
#include "tsulite/web/kxwebpage.h"
#include "tsulite/web/kxwebprofile.h"
#include "tsulite/web/origins.h"
#include "tsulite/web/userscripts.h"

#include <windows.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

using namespace tsulite;

namespace {

constexpr char kBlankUrl[] = "about:blank";

void postTo(QObject *receiver, const std::function<void()> &action)
{
    QMetaObject::invokeMethod(receiver, action, Qt::QueuedConnection);
}

QString quoted(const QString &text)
{
    return JsonHelper::convertVariantToString(text);
}

/// Which document runs a script is known only when it runs. The test uses nothing that a page could
/// have redefined.
QString onlyAt(const QStringList &origins, const QString &script)
{
    QStringList tests{"false"};
    for (const QString &origin : origins)
        tests << "location.origin === " + quoted(origin);
    return QString("if (%1) {\n%2\n}").arg(tests.join(" || "), script);
}

bool isSameDocument(const QUrl &a, const QUrl &b)
{
    return a.matches(b, QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

/// Chromium stands the address in for a title that is missing, or has not arrived yet.
bool isAddressAsTitle(const QString &title, const QUrl &url)
{
    return title.isEmpty() || title == "about:blank" || title.startsWith(url.scheme() + ':')
           || title.section('/', 0, 0) == url.authority();
}

/// Zero for a key that nobody asks about. Qt numbers digits and letters as Windows does.
quint64 virtualKey(int key)
{
    if (key == Qt::Key_Escape)
        return VK_ESCAPE;
    const bool isAlphanumeric =
        (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    return isAlphanumeric ? key : 0;
}

} // namespace

KxWebViewContainer::KxWebViewContainer(QWidget *parent, ImplementationType type,
                                       const QString &appId, int, const QString &)
    : KxWebViewJsApiRunner(parent)
    , m_type(type)
    , m_appId(appId)
    , m_stack(new QStackedLayout(this))
    , m_view(new QWebEngineView(this))
    , m_page(new KxWebPage([this] { return openPopup(); }, KxWebProfile::instance(), m_view))
    , m_channel(new KxScriptChannel(m_page, this))
{
    m_view->installEventFilter(this);
    m_view->setPage(m_page);
    m_page->setZoomFactor(KLiteStyle::dpi()); // By itself, Chromium follows only the pixel ratio.
    m_stack->addWidget(m_view);
    setFocusProxy(m_view);
    applySkin();

    connectPage();
    connect(m_channel, &KxScriptChannel::documentChanged, this,
            &KxWebViewContainer::updateBackground);
    connect(m_channel, &KxScriptChannel::documentChanged, this,
            &KxWebViewContainer::documentChanged);
    if (const KSkin *skin = KSkin::instance())
        connect(skin, &KSkin::skinChanged, this, &KxWebViewContainer::applySkin);
}

KxWebViewContainer::~KxWebViewContainer()
{
    // Left to QWidget, these would go when this object is no longer a container.
    qDeleteAll(findChildren<KxWebViewAsynJSObject *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_view;
}

// Receivers may run an event loop or destroy the view, which they must not do below Chromium. Qt
// already sends the load signals from events of their own; the others are queued here.
void KxWebViewContainer::connectPage()
{
    connect(m_page, &QWebEnginePage::loadStarted, this, &KxWebViewContainer::onLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &KxWebViewContainer::onLoadFinished);
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        if (!isAddressAsTitle(title, m_page->url()))
            postTo(this, [this, title] { emit titleChanged(title); });
    });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this,
            &KxWebViewContainer::closeRequested, Qt::QueuedConnection);
    connect(m_page, &QWebEnginePage::iconChanged, this, [this](const QIcon &icon) {
        postTo(this,
               [this, icon] { emit faviconChange(icon.isNull() ? QList<QIcon>() : QList{icon}); });
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                postTo(this, [this, code] { emit browserException(code); });
            });
}

QList<KxWebViewContainer *> KxWebViewContainer::all()
{
    QList<KxWebViewContainer *> containers;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *container = qobject_cast<KxWebViewContainer *>(widget))
            containers << container;
    }
    return containers;
}

KxWebViewContainer::ImplementationType KxWebViewContainer::getImplementationType() const
{
    return m_type;
}

QString KxWebViewContainer::getAppID() const
{
    return m_appId;
}

QWidget *KxWebViewContainer::getWebView() const
{
    return m_view;
}

void KxWebViewContainer::load(const QUrl &url)
{
    m_requestedUrl = url;
    m_channel->vouchFor(url);
    startLoad([this, url] { m_page->load(url); });
}

void KxWebViewContainer::reload()
{
    startLoad([this] { m_page->triggerAction(QWebEnginePage::Reload); });
}

// Bringing the cookies in line may find the account changed, and start moving to the next
// account's profile.
void KxWebViewContainer::startLoad(std::function<void()> load)
{
    KxWebProfile::instance()->updateAccountCookies();
    m_stack->setCurrentWidget(m_view);
    m_pendingLoad = {};
    if (KxWebProfile::isChangingAccount())
        m_pendingLoad = std::move(load);
    else
        load();
}

void KxWebViewContainer::leaveDocument(std::shared_ptr<void> token)
{
    const QUrl url = m_page->url();
    if (url.isEmpty() || url == QUrl(kBlankUrl))
        return;
    m_leaving = std::move(token);
    m_page->leaveWithoutAsking();
    m_page->load(QUrl(kBlankUrl));
}

// Whatever the page has set up goes along, but for its document.
void KxWebViewContainer::moveToProfile(QWebEngineProfile *profile)
{
    m_leaving.reset();
    if (!m_view || m_page->profile() == profile)
        return;
    KxWebPage *previous = m_page;
    m_page = new KxWebPage([this] { return openPopup(); }, profile, m_view);
    for (const QWebEngineScript &script : previous->scripts().toList())
        m_page->scripts().insert(script);
    m_page->setZoomFactor(previous->zoomFactor());
    m_page->setBackgroundColor(previous->backgroundColor());
    m_channel->attach(m_page);
    m_view->setPage(m_page);
    connectPage();
    delete previous;
}

void KxWebViewContainer::resumeAfterAccountChange()
{
    if (const auto load = std::exchange(m_pendingLoad, {}))
        load();
    else if (!m_requestedUrl.isEmpty())
        m_page->load(m_requestedUrl);
}

QUrl KxWebViewContainer::url() const
{
    return m_page->url().isEmpty() ? m_requestedUrl : m_page->url();
}

// Leaving a document for the next account is nobody's concern.
void KxWebViewContainer::onLoadStarted()
{
    if (m_leaving)
        return;
    const QPointer<KxWebViewContainer> self(this);
    emit loadStarted();
    if (self)
        emit loadStart(nullptr);
}

void KxWebViewContainer::onLoadFinished(bool ok)
{
    if (m_leaving) {
        if (m_page->url() == QUrl(kBlankUrl))
            m_leaving.reset();
        return;
    }
    const QPointer<KxWebViewContainer> self(this);
    const QUrl loaded = url();
    emit loadFinished(ok);
    if (self)
        emit loadFinishedWithCode(loaded, ok ? Loaded : LoadFailed);
}

void KxWebViewContainer::executeJavaScript(const QString &script)
{
    if (!m_channel->hasIntegrity())
        m_page->runJavaScript(script);
    else if (m_channel->isDocumentTrusted())
        m_page->runJavaScript(onlyAt(m_channel->trustedOrigins(), script));
}

void KxWebViewContainer::callPageFunction(const QString &name, const QString &json)
{
    m_channel->callFunction(name, json);
}

void KxWebViewContainer::injectScript(const QString &key, const QString &script, const QUrl &target)
{
    const QString origin = originOf(target);
    if (!isSameDocument(target, m_requestedUrl) && !isSameDocument(target, url()))
        return;
    if (origin.isEmpty() || !m_channel->trustedOrigins().contains(origin))
        return;

    const QString atTarget = QString("if (location.pathname === new URL(%1).pathname) {\n%2\n}")
                                 .arg(quoted(target.toString(QUrl::FullyEncoded)), script);
    const QString source = onlyAt({origin}, atTarget);
    setStartScript(*m_page, "injected " + key, source, QWebEngineScript::MainWorld);
    m_page->runJavaScript(source);
}

void KxWebViewContainer::setJsObject(KxWebViewAsynJSObject *object)
{
    m_channel->setJsObject(object);
    m_channel->setIntegrity(true);
}

KxWebViewAsynJSObject *KxWebViewContainer::jsObject() const
{
    return m_channel->jsObject();
}

void KxWebViewContainer::setWebViewApiIntegrity(bool on)
{
    m_channel->setIntegrity(on || jsObject());
}

void KxWebViewContainer::setPopupPolicy(const KxWebViewPopupPolicy &policy)
{
    m_popupPolicy = policy;
}

QWebEnginePage *KxWebViewContainer::openPopup()
{
    if (!m_popupPolicy.allowPopups || !m_popupPolicy.containerFactory)
        return nullptr;
    const QPointer<KxWebViewContainer> popup =
        m_popupPolicy.containerFactory->createWebViewContainer();
    if (!popup)
        return nullptr;
    if (m_popupPolicy.inheritApiIntegrity && m_channel->hasIntegrity())
        popup->setWebViewApiIntegrity(true);

    // Queued behind Chromium's handing over of the window, and so still ahead of its first call.
    postTo(this, [this, popup] {
        if (popup)
            emit popupOpened(popup);
    });
    return popup->m_page;
}

void KxWebViewContainer::setContextMenuEnabled(bool enabled)
{
    m_view->setContextMenuPolicy(enabled ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void KxWebViewContainer::setZoomEnabled(bool enabled)
{
    m_zoomEnabled = enabled;
}

void KxWebViewContainer::showExceptionNotice()
{
    if (!m_exceptionNotice) {
        m_exceptionNotice = new QWidget;
        m_exceptionNotice->setAutoFillBackground(true);
        auto *button = new QPushButton(tr("Close"));
        connect(button, &QPushButton::clicked, this, &KxWebViewContainer::closeExceptionWebPage);

        auto *layout = new QVBoxLayout(m_exceptionNotice);
        layout->setAlignment(Qt::AlignCenter);
        layout->addWidget(new QLabel(tr("This page has stopped working.")), 0, Qt::AlignHCenter);
        layout->addWidget(button, 0, Qt::AlignHCenter);
        m_stack->addWidget(m_exceptionNotice);
    }
    m_stack->setCurrentWidget(m_exceptionNotice);
}

void KxWebViewContainer::applySkin()
{
    updateBackground();
    const QString script = kitScriptCall("skin.js", KDrawHelper::getCurrentSkinNameFromTheme());
    setStartScript(*m_page, "skin.js", script, kKitWorld);
    // Running it would make a view that has no document yet load an empty one.
    if (!url().isEmpty())
        m_page->runJavaScript(script, kKitWorld);
}

// The colour also shows through a page without a background, and the web at large expects white.
void KxWebViewContainer::updateBackground()
{
    const QString origin = m_channel->documentOrigin();
    const bool followsSkin = !origin.startsWith("http") || namedOrigins().contains(origin);
    m_page->setBackgroundColor(followsSkin ? KDrawHelper::getColorFromTheme(
                                   "CommonThemePalette", "kd-color-background-top", Qt::white)
                                           : QColor(Qt::white));
}

// Input goes to a child of the view, which Qt replaces whenever the render process changes.
bool KxWebViewContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->parent() != this)
        return filterInput(event);
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            child->installEventFilter(this);
    }
    return false;
}

bool KxWebViewContainer::filterInput(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return filterKey(*static_cast<QKeyEvent *>(event));
    case QEvent::MouseMove:
        return !sendWinMessage(WM_MOUSEMOVE, 0);
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
               && !sendWinMessage(WM_LBUTTONUP, 0);
    case QEvent::Wheel:
        return !m_zoomEnabled
               && static_cast<QWheelEvent *>(event)->modifiers().testFlag(Qt::ControlModifier);
    default:
        return false;
    }
}

bool KxWebViewContainer::filterKey(const QKeyEvent &event)
{
    const QPointer<KxWebViewContainer> self(this);
    const bool pressed = event.type() == QEvent::KeyPress;
    bool handled = false;
    emit cefKeyEvent(event.modifiers(), event.key(), pressed, handled);
    return !self || handled || (pressed && !sendWinMessage(WM_KEYDOWN, virtualKey(event.key())));
}

bool KxWebViewContainer::sendWinMessage(uint message, quint64 parameter)
{
    const QPointer<KxWebViewContainer> self(this);
    emit winMessage(qint64(effectiveWinId()), message, parameter);
    return self;
}
