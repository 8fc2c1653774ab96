#pragma once

#include <appcasebox/sremonitor.h>
#include <zeb/secretfilter.h>

#include <QHash>
#include <QStringList>

// Every log line, monitor record and data-collection event of the add-on leaves through the
// functions below, which pass all that it holds through `safeForReport`. `scripts/lint` refuses
// every other way of writing a message out.

using zeb::secrets::namesSecret;
using zeb::secrets::safeForReport;

/// Whoever holds a secret hands it over here, and reports withhold it wherever it stands from then
/// on: in place of the values that `holder` handed over before, all of them when `values` is empty.
void withholdInReports(const QString &holder, const QStringList &values);
/// The values of the cookies of a "Cookie" header, each withheld in place of its earlier value.
void withholdCookiesInReports(const QString &cookieHeader);
/// The same for the account's own cookies, whose values no other cookie of their names replaces: a
/// page's cookie that takes such a name leaves the account's withheld.
void withholdAccountCookiesInReports(const QString &cookieHeader);
/// The values of the query and fragment items of an address that the add-on requests, at least
/// while `transfer` lives and for a while after.
void withholdAddressValuesInReports(const QString &address, QObject *transfer = nullptr);

/// The module's tag in the log, and its name in reports.
inline constexpr char kModuleTag[] = "kvireosketchery";

using EventParams = QHash<QString, QString>;

/// Posts a data-collection event, safe and cut to the most that a log line carries. Without a
/// data-collection client nothing is posted.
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
