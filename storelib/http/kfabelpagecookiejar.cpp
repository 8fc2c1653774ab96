#include "storelib/http/kfabelpagecookiejar.h"

#include <QDateTime>
#include <QNetworkCookie>

#include <algorithm>

namespace {

/// A jar tells origins apart by their host alone, and a cookie for a domain belongs to it.
QString hostOf(const QNetworkCookie &cookie)
{
    const QString domain = cookie.domain();
    return domain.startsWith('.') ? domain.mid(1) : domain;
}

} // namespace

bool KFabelPageCookieJar::insertCookie(const QNetworkCookie &cookie)
{
    // The jar keeps them in the order in which they were set, the newest last.
    if (!QNetworkCookieJar::insertCookie(cookie))
        return false;
    QList<QNetworkCookie> cookies = allCookies();
    const QString host = hostOf(cookie);
    const auto isOfHost = [&host](const QNetworkCookie &other) { return hostOf(other) == host; };
    const qsizetype ofHost = std::count_if(cookies.begin(), cookies.end(), isOfHost);
    if (ofHost <= kMostForAHost && cookies.size() <= kMost)
        return true;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto hasExpired = [&now](const QNetworkCookie &other) {
        return !other.isSessionCookie() && other.expirationDate() < now;
    };
    cookies.erase(std::remove_if(cookies.begin(), cookies.end(), hasExpired), cookies.end());
    qsizetype surplus = std::count_if(cookies.begin(), cookies.end(), isOfHost) - kMostForAHost;
    QList<QNetworkCookie> kept;
    kept.reserve(cookies.size());
    for (const QNetworkCookie &other : qAsConst(cookies)) {
        if (surplus > 0 && isOfHost(other))
            --surplus;
        else
            kept << other;
    }
    if (kept.size() > kMost)
        kept.erase(kept.begin(), kept.end() - kMost);
    setAllCookies(kept);
    return true;
}
