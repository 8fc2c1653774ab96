#include "core/services/serviceurls.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdomainmgr.h>

QString serviceDomainUrl(const QString &key)
{
    const KCoreApplication *app = KCoreApplication::instance();
    const KDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    if (!domains)
        return {};

    static const QMap<QString, QString> overrides{
        {"client-mall", domains->getDomainUrl("fabelapiquelm") + "/proxy/client-mall"}};
    return overrides.contains(key) ? overrides[key] : domains->getDomainUrl(key);
}
