#include "core/services/storemodules.h"

#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"

#include <tsulite/app/kpluginmanager.h>
#include <windows.h>

#include <QFileInfo>
#include <QLibrary>

namespace {

struct StoreModule
{
    const char *name;
    const char *loadTag;
    const char *pluginTag;
};

constexpr StoreModule kCoreLite{"kfabelcorelite", "KFabelCoreLite", "KFabelCoreLite"};
constexpr StoreModule kBase{"kfabelbase", "KFabelBase", "KFabelResBaseLib"};

void reportLoadFailure(const StoreModule &module, const QString &code, const QString &description)
{
    postPageEvent("fabelcore_load", {{"result", "fail"},
                                     {"error_code", code},
                                     {"error_desc", description},
                                     {"type", module.name}});
    logInfo(module.loadTag, QString("load dll failed %1, %2").arg(code, description));
}

QFunctionPointer loadExport(const StoreModule &module, const QString &exportName)
{
    const QString path = GetModulePath(module.name);
    if (!QFileInfo::exists(path)) {
        reportLoadFailure(module, {}, QString("path not exist %1").arg(path));
        return nullptr;
    }
    QLibrary library(path);
    if (!library.load()) {
        const DWORD error = GetLastError();
        reportLoadFailure(module, QString::number(error), library.errorString() + path);
        return nullptr;
    }
    return library.resolve(exportName.toUtf8());
}

void loadAsPlugin(const StoreModule &module)
{
    KPluginManager *manager = KPluginManager::getInstance();
    if (!manager)
        return;
    if (KPlugin *plugin = manager->getPlugin(module.name))
        plugin->load(0, 1);
    else
        logInfo(module.pluginTag, QString("no plugin:[%1] configred").arg(module.name));
}

void resolveExport(const StoreModule &module, const QString &exportName, QFunctionPointer &cache)
{
    if (cache)
        return;
    cache = loadExport(module, exportName);
    loadAsPlugin(module);
}

} // namespace

IKFabelCoreLite *getFabelCoreLite()
{
    static QFunctionPointer function = nullptr;
    resolveExport(kCoreLite, "GetIKFabelCoreLite", function);
    return callInterfaceExport<IKFabelCoreLite>(function);
}

IKFabelAccountServices *getFabelAccountServices()
{
    IKFabelCoreLite *core = getFabelCoreLite();
    return core ? core->accountServices() : nullptr;
}

IKFabelNetWork *getFabelNetWork()
{
    static QFunctionPointer function = nullptr;
    resolveFabelBaseExport("GetFabelNetWork", function);
    return callInterfaceExport<IKFabelNetWork>(function);
}

void resolveFabelBaseExport(const QString &exportName, QFunctionPointer &cache)
{
    resolveExport(kBase, exportName, cache);
}
