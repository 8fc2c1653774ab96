#include "tsulite/web/kxwebprofile.h"

#include "tsulite/app/kcoreapplication.h"
#include "tsulite/app/kdomainmgr.h"
#include "tsulite/web/kxlocalurlhandler.h"
#include "tsulite/web/kxwebviewcontainer.h"
#include "tsulite/web/origins.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineSettings>

using namespace std::chrono_literals;
using namespace tsulite;

namespace {

KxWebProfile *sharedProfile = nullptr;

/// A page's unload handlers get as long as this, all pages together.
constexpr auto kLeavingTimeout = 3s;

/// Held by every view that is leaving its document. The last one to let go ends the wait.
class LeavingToken
{
public:
    explicit LeavingToken(std::function<void()> onLast)
        : m_onLast(std::move(onLast))
    {
    }
    ~LeavingToken() { m_onLast(); }

private:
    std::function<void()> m_onLast;
};

kacctoutsdk::AccountIdentity accountIdentity()
{
    const KCoreApplication *app = KCoreApplication::instance();
    const kacctoutsdk::KAccountSdkProxy *sdk = app ? app->getAccountSDK() : nullptr;
    const kacctoutsdk::KAccount *account = sdk ? sdk->getAccount({}) : nullptr;
    return account ? account->identity() : kacctoutsdk::AccountIdentity();
}

} // namespace

KxWebProfile::KxWebProfile(KxLocalUrlHandler *localUrlHandler)
    : m_localUrlHandler(localUrlHandler ? localUrlHandler : new KxLocalUrlHandler)
    , m_identity(accountIdentity())
{
    m_localUrlHandler->setParent(this);
    installUrlSchemeHandler(KDomainMgr::kLocalScheme, m_localUrlHandler);
    // Otherwise a link could start a program behind the back of the launch checks.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // A cache would have to go with the account.
    setHttpCacheType(QWebEngineProfile::NoCache);
    m_leavingTimer.setSingleShot(true);
    m_leavingTimer.callOnTimeout(this, [this] { finishRetiringSoon(QPointer(this)); });

    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->getAccountSDK()) {
        connect(app->getAccountSDK(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &KxWebProfile::updateAccountCookies);
    }
    updateAccountCookies();
}

KxWebProfile::~KxWebProfile()
{
    if (sharedProfile == this)
        sharedProfile = nullptr;
}

KxWebProfile *KxWebProfile::instance()
{
    if (!sharedProfile)
        sharedProfile = new KxWebProfile(nullptr);
    return sharedProfile;
}

void KxWebProfile::destroy()
{
    delete std::exchange(sharedProfile, nullptr);
}

bool KxWebProfile::isChangingAccount()
{
    return sharedProfile && sharedProfile->m_isRetiring;
}

// A request interceptor could add the header instead, but Chromium would send it on along a
// redirect to any other origin.
void KxWebProfile::updateAccountCookies()
{
    if (m_isRetiring)
        return;
    if (accountIdentity() != m_identity) {
        retire();
        return;
    }

    CookiesByOrigin wanted;
    for (const QString &origin : namedOrigins()) {
        const QList<QNetworkCookie> cookies = kacctoutsdk::accountCookies(origin);
        if (origin.startsWith("http") && !cookies.isEmpty())
            wanted.insert(origin, cookies);
    }
    if (wanted != m_accountCookies) {
        // The services have moved: the cookies of their previous hosts go.
        if (!m_accountCookies.isEmpty())
            cookieStore()->deleteAllCookies();
        if (!wanted.isEmpty())
            confineCookies(wanted.keys());
        m_accountCookies = wanted;
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        for (const QNetworkCookie &cookie : it.value())
            cookieStore()->setCookie(cookie, it.key());
    }
}

// A cookie belongs to a host, whatever the port and the scheme. So any other origin on the host of
// a named service has to do without cookies.
void KxWebProfile::confineCookies(const QStringList &origins)
{
    QStringList hosts;
    for (const QString &origin : origins)
        hosts << QUrl(origin).host();

    cookieStore()->setCookieFilter(
        [origins, hosts](const QWebEngineCookieStore::FilterRequest &request) {
            QUrl url = request.origin;
            if (url.scheme().startsWith("ws")) // A web socket begins as an HTTP request.
                url.setScheme("http" + url.scheme().mid(2));
            return !hosts.contains(url.host()) || origins.contains(originOf(url));
        });
}

/// Every view leaves its document while this profile still holds the previous account's cookies,
/// so that what its page sends or stores as it goes stays with that account.
void KxWebProfile::retire()
{
    m_isRetiring = true;
    const auto token =
        std::make_shared<LeavingToken>([self = QPointer(this)] { finishRetiringSoon(self); });
    for (KxWebViewContainer *view : KxWebViewContainer::all())
        view->leaveDocument(token);
    m_leavingTimer.start(kLeavingTimeout);
}

// Never from below Chromium, whose page may be on the stack, nor from an event of the profile,
// which goes.
void KxWebProfile::finishRetiringSoon(const QPointer<KxWebProfile> &profile)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [profile] {
            if (profile)
                profile->finishRetiring();
        },
        Qt::QueuedConnection);
}

/// The views move to the next account's profile, this one goes with all that the sites stored in
/// it, and then the views load their pages.
void KxWebProfile::finishRetiring()
{
    if (sharedProfile != this || !m_isRetiring)
        return;
    m_leavingTimer.stop();
    sharedProfile = new KxWebProfile(m_localUrlHandler);
    const QList<KxWebViewContainer *> views = KxWebViewContainer::all();
    for (KxWebViewContainer *view : views)
        view->moveToProfile(sharedProfile);
    delete this;

    QList<QPointer<KxWebViewContainer>> guarded(views.cbegin(), views.cend());
    for (const QPointer<KxWebViewContainer> &view : guarded) {
        if (view)
            view->resumeAfterAccountChange();
    }
}
