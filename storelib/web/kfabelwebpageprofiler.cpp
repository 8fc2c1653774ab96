#include "storelib/web/kfabelwebpageprofiler.h"

#include <zeb/product.h>

#include <QDateTime>

namespace {

QString duration(qint64 from, qint64 to)
{
    return from == 0 || to == 0 ? QString() : QString::number(to - from);
}

} // namespace

void KFabelWebPageProfiler::markJsInit()
{
    if (jsInitialised == 0)
        jsInitialised = QDateTime::currentMSecsSinceEpoch();
}

void KFabelWebPageProfiler::reportSuccess()
{
    if (end != 0)
        return;
    end = QDateTime::currentMSecsSinceEpoch();
    if (jsInitialised == 0)
        jsInitialised = end;
    commonFields(durationsUntil(end, "webloadsuc"));
}

void KFabelWebPageProfiler::reportFailure(const QString &reason) const
{
    EventParams fields = durationsUntil(QDateTime::currentMSecsSinceEpoch(), "webloadfai");
    fields.insert("error_reason", reason);
    commonFields(fields);
}

EventParams KFabelWebPageProfiler::durationsUntil(qint64 last, const char *loadType) const
{
    return {{"load_type", loadType},
            {"cef_time", duration(start, browserCreated)},
            {"webload_time", duration(loadStarted, loadFinished)},
            {"jsinit_time", duration(loadStarted, jsInitialised)},
            {"total_time", duration(start, last)}};
}

void KFabelWebPageProfiler::commonFields(EventParams fields) const
{
    fields.insert(
        {{"version", "6.0"}, {"pagetype", pageType}, {"apptype", zeb::appName().toLower()}});
    postDataCollectEvent("fabel_common_webpage_perf", fields);

    QString line;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        line += it.key() + ':' + it.value() + "; ";
    logInfo("KFabelWebPageProfiler", line);
}
