#include "core/services/reporting.h"

#include "core/services/moduleidentity.h"

#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kxloggerlite.h>

#include <QCoreApplication>
#include <QLibrary>

namespace {

void postEvent(const QString &name, const EventParams &params, int category, int level,
               double probability)
{
    if (KDcInfoC *client = KDcInfoC::instance())
        client->postGeneralEvent(name, params, category, level, probability, true);
}

void reportError(const QString &category, const QString &message)
{
    KxLoggerLite::writeError(kModuleTag, category + ',' + message);
    postSREMonitor({kModuleTag, category, message});
}

} // namespace

void postPageEvent(const QString &name, const EventParams &params)
{
    postEvent(name, params, 0, 0, 1);
}

void postDataCollectEvent(const QString &name, EventParams params, int category, int level,
                          double probability)
{
    if (params.value("component").isEmpty())
        params.insert("component", QCoreApplication::applicationName().toLower());
    postEvent(name, params, category, level, probability);

    if (params.value("ababab_kfabel_kdc_all_event_efefef") == "1") {
        params.insert("sub_event_id", name);
        postEvent("fabel_commonality_data_fabelsvr", params, category, level, probability);
    }
}

SREMonitorPostFunction resolveSREMonitorPost()
{
    const QString path = pluginLibraryPath("appcasebox");
    if (path.isEmpty())
        return nullptr;
    return reinterpret_cast<SREMonitorPostFunction>(QLibrary::resolve(path, "SREMonitorPost"));
}

void postSREMonitor(const SREMonitorRecord &record)
{
    if (KDcInfoCDetail::isFirebasePlatform())
        return;
    static const SREMonitorPostFunction post = resolveSREMonitorPost();
    if (post)
        post(&record);
}

void reportFunctionError(const QString &message)
{
    reportError("function_error", message);
}

void reportNetworkError(const QString &url, const QString &message)
{
    reportError("network_error", QString("url:%1,msg:%2").arg(url, message));
}

void monitorNetworkError(const QString &message)
{
    postSREMonitor({kModuleTag, "network_error", message});
}
