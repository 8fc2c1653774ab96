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

/// The text with each address in it stripped of what may be a secret: the values of its query and
/// fragment items, which can carry a session, a ticket or a signature, and its user and password.
/// Scheme, host, path and the names of the items stay. Call it on every address that is logged or
/// posted, before it is joined with other text: an address ends at a blank or a quote.
QString withoutQueryValues(const QString &text);
/// The text cut to the most that a log line or a monitor record carries.
QString cappedForReport(const QString &text);

SREMonitorPostFunction resolveSREMonitorPost();
/// Posts the record with its texts cut to the most that a record carries, all of them together.
void postSREMonitor(SREMonitorRecord record);

/// Logs "function_error,<message>" and posts the monitor record.
void reportFunctionError(const QString &message);
/// Logs "network_error,url:<url>,msg:<message>" and posts the monitor record, with the addresses in
/// both without their query values.
void reportNetworkError(const QString &url, const QString &message);
/// Only posts a "network_error" record.
void monitorNetworkError(const QString &message);
