#include "tsulite/web/kxwebprofile.h"

#include "tsulite/app/kaccountsdkproxy.h"
#include "tsulite/app/kcoreapplication.h"
#include "tsulite/app/kdomainmgr.h"
#include "tsulite/web/kxlocalurlhandler.h"
#include "tsulite/web/origins.h"

#include <QWebEngineCookieStore>
#include <QWebEngineSettings>

using namespace tsulite;

namespace {

KxWebProfile *sharedProfile = nullptr;

} // namespace

KxWebProfile::KxWebProfile()
    : m_localUrlHandler(new KxLocalUrlHandler(this))
{
    installUrlSchemeHandler(KDomainMgr::kLocalScheme, m_localUrlHandler);
    // Otherwise a link could start a program behind the back of the launch checks.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->getAccountSDK()) {
        connect(app->getAccountSDK(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &KxWebProfile::updateAccountCookies);
    }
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
        // What the services have set for the previous user goes as well.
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
