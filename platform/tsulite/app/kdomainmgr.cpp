#include "tsulite/app/kdomainmgr.h"

#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QFile>

namespace {

constexpr char kDomainsFile[] = "domains.ini";

int portOf(const QUrl &url)
{
    return url.port(url.scheme() == "https" ? 443 : 80);
}

} // namespace

bool KDomainMgr::hasDomainsFile()
{
    return QFile::exists(zeb::profile::path(kDomainsFile));
}

void KDomainMgr::setLocalDomains(const QMap<QString, QString> &domains)
{
    m_localDomains = domains;
}

QString KDomainMgr::getDomainUrl(const QString &key) const
{
    return domains().value(key);
}

QMap<QString, QString> KDomainMgr::domains() const
{
    QMap<QString, QString> result{{"personallocal", QString(kLocalScheme) + "://suite"}};
    if (!hasDomainsFile()) {
        result.insert(m_localDomains);
        return result;
    }
    zeb::KProfileSettings file(kDomainsFile);
    file.beginGroup("domains");
    for (const QString &key : file.childKeys())
        result.insert(key, file.text(key));
    return result;
}

bool KDomainMgr::isNamedOrigin(const QUrl &url) const
{
    const QMap<QString, QString> all = domains();
    return !url.host().isEmpty() && std::any_of(all.begin(), all.end(), [&url](const QUrl &base) {
        return base.scheme() == url.scheme() && base.host() == url.host()
               && portOf(base) == portOf(url);
    });
}
