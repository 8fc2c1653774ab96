#include "storelib/modules/storeinterfaces.h"

#include "core/services/filereplacement.h"
#include "core/services/moduleidentity.h"
#include "core/services/storemodules.h"

#include <tsulite/app/kpluginmanager.h>

void resolveFabelBaseExportByPlugin(const QString &exportName, QFunctionPointer *cache)
{
    resolveFabelBaseExport(exportName, *cache);
}

IKFabelUserInfo *getFabelUserInfo()
{
    static QFunctionPointer function = nullptr;
    resolveFabelBaseExportByPlugin("GetFabelUserInfo", &function);
    return callInterfaceExport<IKFabelUserInfo>(function);
}

IKFabelBase *getFabelBase()
{
    static QFunctionPointer function = nullptr;
    resolveFabelBaseExportByPlugin("GetFabelBase", &function);
    return callInterfaceExport<IKFabelBase>(function);
}

bool pluginExists(const QString &name)
{
    KPluginManager *manager = KPluginManager::getInstance();
    if (manager && manager->getPlugin(name))
        return true;
    QString path;
    return isPlainFileName(name) && addonLibraryPath(name, path);
}
