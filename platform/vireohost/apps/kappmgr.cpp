/*
 * Finds the plug-in that provides an app by going through the add-on folders anew at each call.
 */
#include "vireohost/apps/kappmgr.h"

#include <zeb/dirs.h>
#include <zeb/pluginconfig.h>
#include <zeb/profile.h>

#include <QDir>
#include <QSettings>

KAppMgr *KAppMgr::getInstance()
{
    static KAppMgr manager;
    return &manager;
}

std::optional<KApp> KAppMgr::getApp(const QString &id) const
{
    // The first match ends the search, and the names in the profile's folder are tried before the
    // installed ones.
    for (const QDir addons : {zeb::profile::path("addons"), zeb::dirs::frameworks("addons")}) {
        for (const QString &name : addons.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = kpluginconfig::getPluginPath(name, {});
            if (folder.isEmpty())
                continue;
            const QSettings description(folder + "/plugin.ini", QSettings::IniFormat);
            // A comma-separated value reads as a list, so `apps=a,b` offers both `a` and `b`. The
            // id must match exactly.
            if (description.value("apps").toStringList().contains(id))
                return KApp{id, name};
        }
    }
    return std::nullopt;
}
