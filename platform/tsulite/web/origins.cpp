/*
 * Reduces addresses to web origins, and collects the distinct origins of the domains that the
 * application's domain manager lists.
 */
#include "tsulite/web/origins.h"

#include "tsulite/app/kcoreapplication.h"
#include "tsulite/app/kdomainmgr.h"

namespace tsulite {

QString originOf(const QUrl &url)
{
    if (url.host().isEmpty())
        return {};
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    // QUrl reports -1 for a port that is not spelled out, and setting -1 leaves it out again.
    // Under https, 443 is therefore dropped and 8443 is kept.
    if (url.port() != (url.scheme() == "https" ? 443 : 80))
        origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}

QStringList namedOrigins()
{
    const KCoreApplication *app = KCoreApplication::instance();
    if (!app || !app->getDomainMgr())
        return {};
    QStringList origins;
    for (const QString &base : app->getDomainMgr()->domains()) {
        const QString origin = originOf(base);
        if (!origin.isEmpty() && !origins.contains(origin))
            origins << origin;
    }
    return origins;
}

} // namespace tsulite
