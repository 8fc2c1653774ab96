#include "tsulite/web/kxwebprofile.h"

#include "tsulite/app/kaccountsdkproxy.h"
#include "tsulite/app/kcoreapplication.h"
#include "tsulite/app/kdomainmgr.h"
#include "tsulite/web/kxlocalurlhandler.h"
#include "tsulite/web/origins.h"

#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

using namespace std::chrono_literals;
using namespace tsulite;

namespace {

KxWebProfile *sharedProfile = nullptr;

constexpr auto kClearingTimeout = 5s;

/// Runs at the origin that it is given, and tells by its title, "cleared" and the origin, when all
/// is gone. Database
/// deletions that a page still holds open are queued before any later opening, so they count as
/// done once asked for.
constexpr char kClearingPage[] = R"(<!doctype html><script>
(async () => {
  const quietly = (work) => { try { return Promise.resolve(work()).catch(() => {}); } catch (e) {} };
  quietly(() => localStorage.clear());
  await Promise.all([
    quietly(async () => {
      for (const database of await indexedDB.databases()) {
        await new Promise((done) => {
          const deletion = indexedDB.deleteDatabase(database.name);
          deletion.onsuccess = deletion.onerror = deletion.onblocked = done;
        });
      }
    }),
    quietly(async () => {
      for (const key of await caches.keys())
        await caches.delete(key);
    }),
    quietly(async () => {
      for (const worker of await navigator.serviceWorker.getRegistrations())
        await worker.unregister();
    }),
  ]);
  document.title = 'cleared ' + location.origin;
})();
</script>)";

/// Notes the origin of every document, which is where a site keeps what it stores.
class SiteRecorder : public QWebEngineUrlRequestInterceptor
{
public:
    SiteRecorder(QSet<QString> &origins, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_origins(origins)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        for (const QUrl &url : {info.firstPartyUrl(), info.requestUrl()}) {
            if (const QString origin = originOf(url); !origin.isEmpty())
                m_origins.insert(origin);
        }
    }

private:
    QSet<QString> &m_origins;
};

} // namespace

KxWebProfile::KxWebProfile()
    : m_localUrlHandler(new KxLocalUrlHandler(this))
{
    installUrlSchemeHandler(KDomainMgr::kLocalScheme, m_localUrlHandler);
    // Otherwise a link could start a program behind the back of the launch checks.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // A cache would have to go with the account, and clearing it fails the requests that follow.
    setHttpCacheType(QWebEngineProfile::NoCache);
    setUrlRequestInterceptor(new SiteRecorder(m_siteOrigins, this));
    m_clearingTimer.setSingleShot(true);
    m_clearingTimer.callOnTimeout(this, &KxWebProfile::clearNextOrigin);

    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->getAccountSDK()) {
        connect(app->getAccountSDK(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &KxWebProfile::updateAccountCookies);
    }
}

KxWebProfile::~KxWebProfile()
{
    delete m_clearingPage; // No page may outlive its profile.
}

KxWebProfile *KxWebProfile::instance()
{
    if (!sharedProfile)
        sharedProfile = new KxWebProfile;
    return sharedProfile;
}

void KxWebProfile::destroy()
{
    delete std::exchange(sharedProfile, nullptr);
}

// A request interceptor could add the header instead, but Chromium would send it on along a
// redirect to any other origin.
void KxWebProfile::updateAccountCookies()
{
    CookiesByOrigin wanted;
    for (const QString &origin : namedOrigins()) {
        const QList<QNetworkCookie> cookies = kacctoutsdk::accountCookies(origin);
        if (origin.startsWith("http") && !cookies.isEmpty())
            wanted.insert(origin, cookies);
    }

    if (wanted != m_accountCookies) {
        // What the services have set and stored for the previous user goes as well.
        if (!m_accountCookies.isEmpty()) {
            cookieStore()->deleteAllCookies();
            clearSiteData();
        }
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

void KxWebProfile::whenSiteDataCleared(QObject *receiver, std::function<void()> action)
{
    if (m_originsToClear.isEmpty() && !m_clearingTimer.isActive())
        action();
    else
        m_waitingActions.append({receiver, std::move(action)});
}

void KxWebProfile::clearSiteData()
{
    const bool isClearing = !m_originsToClear.isEmpty() || m_clearingTimer.isActive();
    for (const QString &origin : std::as_const(m_siteOrigins)) {
        if (!m_originsToClear.contains(origin))
            m_originsToClear << origin;
    }
    if (!isClearing)
        clearNextOrigin();
}

// One origin after the other, in a page of its own that nobody sees.
void KxWebProfile::clearNextOrigin()
{
    m_clearingTimer.stop();
    if (m_originsToClear.isEmpty()) {
        const auto actions = std::exchange(m_waitingActions, {});
        for (const auto &[receiver, action] : actions) {
            if (receiver)
                action();
        }
        return;
    }
    if (!m_clearingPage) {
        m_clearingPage = new QWebEnginePage(this, this);
        connect(m_clearingPage, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
            if (title == "cleared " + m_clearingOrigin)
                clearNextOrigin();
        });
    }
    m_clearingOrigin = m_originsToClear.takeFirst();
    m_clearingTimer.start(kClearingTimeout);
    m_clearingPage->setHtml(kClearingPage, QUrl(m_clearingOrigin + '/'));
}
