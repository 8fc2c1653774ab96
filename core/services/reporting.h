#pragma once

#include "core/services/secretfilter.h"

#include <appcasebox/sremonitor.h>

#include <QHash>

// Every log line, monitor record and data-collection event of the add-on leaves through the
// functions below, which pass all that it holds through `safeForReport`. `scripts/lint` refuses the
// logger, the monitor and the data-collection client anywhere else.

/// The module's tag in the log, and its name in reports.
inline constexpr char kModuleTag[] = "kvireosketchery";

using EventParams = QHash<QString, QString>;

/// Posts a data-collection event, safe. Without a data-collection client nothing is posted.
void postPageEvent(const QString &name, const EventParams &params);
/// Posts an event with the "component" filled in, and a copy when it asks for one.
void postDataCollectEvent(const QString &name, EventParams params, int category = 0, int level = 0,
                          double probability = 1);

/// Writes a line to the log, safe and cut to the most that a line carries.
void logInfo(const QString &tag, const QString &message);
void logWarning(const QString &tag, const QString &message);
void logError(const QString &tag, const QString &message);

/// The text cut to the most that a log line or a monitor record carries.
QString cappedForReport(const QString &text);

SREMonitorPostFunction resolveSREMonitorPost();
/// Posts the record safe, with its texts cut to the most that a record carries, all of them
/// together.
void postSREMonitor(SREMonitorRecord record);

/// Logs "function_error,<message>" and posts the monitor record.
void reportFunctionError(const QString &message);
/// Logs "network_error,url:<url>,msg:<message>" and posts the monitor record.
void reportNetworkError(const QString &url, const QString &message);
/// Only posts a "network_error" record.
void monitorNetworkError(const QString &message);
