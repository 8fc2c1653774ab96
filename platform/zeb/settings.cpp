/*
 * Opens two kinds of QSettings store: the suite's own, entered at a fixed group, and INI files in
 * the profile. The free functions build a KProfileSettings for each call and keep no settings
 * object between calls.
 */
#include "zeb/settings.h"

#include "zeb/product.h"
#include "zeb/profile.h"

namespace zeb {

KPluginsSettings::KPluginsSettings(Scope scope)
    : QSettings(scope, organization(), productName())
{
    beginGroup("6.0/plugins");
}

KQuelmCloudSettings::KQuelmCloudSettings()
    : QSettings(organization(), productName())
{
    beginGroup("6.0/quelmcloud");
}

KProfileSettings::KProfileSettings(const QString &fileName)
    : QSettings(profile::path(fileName), IniFormat)
{
    // Qt 5 otherwise reads INI bytes as Latin-1, which garbles UTF-8 typed by hand.
    setIniCodec("UTF-8");
}

QString KProfileSettings::text(const QString &key) const
{
    // An unquoted a,b is read as a list of two and comes back as "a, b".
    const QVariant stored = value(key);
    return stored.type() == QVariant::StringList ? stored.toStringList().join(", ")
                                                 : stored.toString();
}

QVariant vcfg::value(const QString &key, const QVariant &defaultValue)
{
    return KProfileSettings("config.ini").value(key, defaultValue);
}

bool zcap::support(const QString &feature)
{
    // This default counts only while the file has no entry for the feature.
    const bool offByDefault =
        feature == "FirebasePlatform" || feature == "FabelOnlineUserInfoQuery";
    return vcfg::value("features/" + feature, !offByDefault).toBool();
}

QString secret(const QString &name)
{
    return KProfileSettings("secrets.ini").text("secrets/" + name);
}

} // namespace zeb

VCFGPluginsSettings::VCFGPluginsSettings(bool allUsers)
    : KPluginsSettings(allUsers ? SystemScope : UserScope)
{
}
