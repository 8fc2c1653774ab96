/*
 * Admits a script call only when its name is among the values that the built-in configuration
 * lists, and reports each refusal.
 */
#include "bridge/whitelist.h"

#include "core/services/reporting.h"

#include <QSettings>

namespace {

QStringList loadWhitelist()
{
    QSettings config(":/config/config.ini", QSettings::IniFormat);
    config.beginGroup("whitejsapi");
    QStringList names;
    for (const QString &key : config.allKeys()) {
        const QString name = config.value(key).toString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

bool admitScriptCall(const QString &name)
{
    // Read once, at the first call, so the resource must be registered by then: an empty list
    // would stay and refuse every call.
    static const QStringList whitelist = loadWhitelist();
    if (whitelist.contains(name))
        return true;
    postPageEvent("vas_sk_blackcall",
                  {{"method", name},
                   {"interceptfrom", kModuleTag},
                   {"type", whitelist.isEmpty() ? "whitelistempty" : "outwhitelist"}});
    return false;
}
