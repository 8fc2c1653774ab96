#pragma once

#include <appcasebox/sremonitor.h>

#include <QHash>

/// The module's tag in the log, and its name in reports.
inline constexpr char kModuleTag[] = "kvireosketchery";

using EventParams = QHash<QString, QString>;

/// Posts a data-collection event as it is. Without a data-collection client nothing is posted.
void postPageEvent(const QString &name, const EventParams &params);
/// Posts an event with the "component" filled in, and a copy when it asks for one.
void postDataCollectEvent(const QString &name, EventParams params, int category = 0, int level = 0,
                          double probability = 1);

SREMonitorPostFunction resolveSREMonitorPost();
void postSREMonitor(const SREMonitorRecord &record);

/// Logs "function_error,<message>" and posts the monitor record.
void reportFunctionError(const QString &message);
/// Logs "network_error,url:<url>,msg:<message>" and posts the monitor record.
void reportNetworkError(const QString &url, const QString &message);
/// Only posts a "network_error" record.
void monitorNetworkError(const QString &message);
