#pragma once

#include <QString>

#include <optional>

struct KApp
{
    QString id;
    QString pluginName;
};

/// Knows the apps that the installed plug-ins list under "apps" in their "plugin.ini".
class KAppMgr
{
public:
    static KAppMgr *getInstance();

    std::optional<KApp> getApp(const QString &id) const;
};
