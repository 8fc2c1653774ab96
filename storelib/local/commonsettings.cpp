#include "storelib/local/commonsettings.h"

#include <zeb/dirs.h>
#include <zeb/settings.h>

#include <memory>

namespace {

std::unique_ptr<QSettings> openSettings(const QString &group, bool useIni)
{
    if (useIni) {
        const QString path = QString("%1/%2/%3").arg(zeb::dirs::officeData(), group, "common.ini");
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    auto settings = std::make_unique<zeb::KPluginsSettings>(QSettings::UserScope);
    settings->beginGroup(group);
    return settings;
}

} // namespace

QString readCommonSetting(const QString &group, const QString &key, bool useIni)
{
    return openSettings(group, useIni)->value(key).toString();
}

void writeCommonSetting(const QString &group, const QString &key, const QString &value, bool useIni)
{
    openSettings(group, useIni)->setValue(key, value);
}
