#include "core/services/reporting.h"

#include "core/services/moduleidentity.h"

#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kxloggerlite.h>

#include <QCoreApplication>
#include <QLibrary>

namespace {

/// The most bytes, in UTF-8, of a log line or of a monitor record's texts.
constexpr int kReportLimit = 64 * 1024;

/// The first `limit` bytes of the text, or fewer where the cut would split a character or leave
/// the start of a held value, which the filter could not tell.
QString cutToBytes(const QString &text, int limit)
{
    if (text.size() * 3 <= limit) // Shorter than any text that is too long.
        return text;
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return text;
    int end = std::max(limit, 0);
    while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80) // A continuation byte.
        --end;
    bytes.truncate(end);
    return zeb::secrets::withoutCutHeldValue(QString::fromUtf8(bytes));
}

/// Takes what it can of `budget`.
void capInto(QString &text, int &budget)
{
    text = cutToBytes(text, budget);
    budget -= text.toUtf8().size();
}

/// The map's items within what is left of `budget`, the shortest first, so that a long one leaves
/// the others whole.
QMap<QString, QString> capItemsInto(const QMap<QString, QString> &map, int &budget)
{
    QList<std::pair<QString, QString>> items;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        items.append({it.key(), it.value()});
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        return a.first.size() + a.second.size() < b.first.size() + b.second.size();
    });
    QMap<QString, QString> capped;
    for (auto &[key, value] : items) {
        if (budget <= 0)
            break;
        capInto(key, budget);
        capInto(value, budget);
        capped.insert(key, value);
    }
    return capped;
}

/// The texts and the map of one report share the budget of a line, the texts in order. They are
/// cut before they are filtered, so that no more than that is ever read however much a caller hands
/// over, and again after, since a value withheld can be longer than the value.
void makeReportable(const QList<QString *> &texts, QMap<QString, QString> *map = nullptr,
                    bool isSafe = false)
{
    int before = kReportLimit;
    for (QString *text : texts)
        capInto(*text, before);
    if (map)
        *map = capItemsInto(*map, before);
    if (isSafe)
        return;

    int after = kReportLimit;
    for (QString *text : texts) {
        *text = safeForReport(*text);
        capInto(*text, after);
    }
    if (map)
        *map = capItemsInto(safeForReport(*map), after);
}

QString reportable(QString text)
{
    makeReportable({&text});
    return text;
}

void postEvent(QString name, const EventParams &params, int category, int level, double probability)
{
    KDcInfoC *client = KDcInfoC::instance();
    if (!client)
        return;
    QMap<QString, QString> ordered;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        ordered.insert(it.key(), it.value());
    makeReportable({&name}, &ordered);
    EventParams safe;
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
        safe.insert(it.key(), it.value());
    client->postGeneralEvent(name, safe, category, level, probability, true);
}

void writeLog(const QString &level, const QString &tag, const QString &message)
{
    KxLoggerLite::writeMsg(level, reportable(tag), reportable(message));
}

void postMonitorRecord(SREMonitorRecord record, bool isSafe)
{
    if (KDcInfoCDetail::isFirebasePlatform())
        return;
    static const SREMonitorPostFunction post = resolveSREMonitorPost();
    if (!post)
        return;
    makeReportable(
        {&record.module, &record.category, &record.message, &record.traceId, &record.scene},
        &record.extra, isSafe);
    post(&record);
}

/// The message is safe already: filtered again, the value of an address's last item would run on
/// into what follows it.
void reportError(const QString &category, const QString &safeMessage)
{
    KxLoggerLite::writeMsg(KxLoggerLite::Error(), kModuleTag,
                           cappedForReport(category + ',' + safeMessage));
    postMonitorRecord({kModuleTag, category, safeMessage}, true);
}

} // namespace

void withholdInReports(const QString &holder, const QStringList &values)
{
    zeb::secrets::withholdValues(holder, values);
}

namespace {

void withholdCookies(const QString &holder, const QString &cookieHeader)
{
    for (const QString &cookie : cookieHeader.split(';', Qt::SkipEmptyParts)) {
        const QString name = cookie.section('=', 0, 0).trimmed();
        withholdInReports(holder + name, {cookie.section('=', 1).trimmed()});
    }
}

} // namespace

void withholdCookiesInReports(const QString &cookieHeader)
{
    withholdCookies("cookie ", cookieHeader);
}

void withholdAccountCookiesInReports(const QString &cookieHeader)
{
    withholdCookies("the account's cookie ", cookieHeader);
}

void withholdAddressValuesInReports(const QString &address, QObject *transfer)
{
    zeb::secrets::withholdAddressValues(address, transfer);
}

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

void logInfo(const QString &tag, const QString &message)
{
    writeLog(KxLoggerLite::Info(), tag, message);
}

void logWarning(const QString &tag, const QString &message)
{
    writeLog(KxLoggerLite::Warning(), tag, message);
}

void logError(const QString &tag, const QString &message)
{
    writeLog(KxLoggerLite::Error(), tag, message);
}

QString cappedForReport(const QString &text)
{
    return cutToBytes(text, kReportLimit);
}

SREMonitorPostFunction resolveSREMonitorPost()
{
    const QString path = pluginLibraryPath("appcasebox");
    if (path.isEmpty())
        return nullptr;
    return reinterpret_cast<SREMonitorPostFunction>(QLibrary::resolve(path, "SREMonitorPost"));
}

void postSREMonitor(SREMonitorRecord record)
{
    postMonitorRecord(std::move(record), false);
}

void reportFunctionError(const QString &message)
{
    reportError("function_error", reportable(message));
}

void reportNetworkError(const QString &url, const QString &message)
{
    reportError("network_error",
                QString("url:%1,msg:%2").arg(reportable(url), reportable(message)));
}

void monitorNetworkError(const QString &message)
{
    postSREMonitor({kModuleTag, "network_error", message});
}
