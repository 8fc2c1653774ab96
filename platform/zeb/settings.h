#pragma once

#include <QSettings>

namespace zeb {

/// The settings of all plug-ins: the suite's Qt settings, inside "6.0/plugins".
class KPluginsSettings : public QSettings
{
public:
    explicit KPluginsSettings(Scope scope = UserScope);
};

/// Settings that would follow the account between devices.
class KQuelmCloudSettings : public QSettings
{
public:
    KQuelmCloudSettings();
};

/// One of the profile's INI files, which people also write by hand.
class KProfileSettings : public QSettings
{
public:
    explicit KProfileSettings(const QString &fileName);

    /// The value as text, even if an unquoted comma has made a list of it.
    QString text(const QString &key) const;
};

namespace vcfg {
/// A value of the configuration centre, which is "config.ini" in the profile.
QVariant value(const QString &key, const QVariant &defaultValue = {});
} // namespace vcfg

namespace zcap {
/// A feature switch: group "features" of the configuration centre. Most are on by default.
bool support(const QString &feature);
} // namespace zcap

/// A value of "secrets.ini". Keep it out of every log.
QString secret(const QString &name);

} // namespace zeb

class VCFGPluginsSettings : public zeb::KPluginsSettings
{
public:
    explicit VCFGPluginsSettings(bool allUsers);
};
