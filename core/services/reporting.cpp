#include "core/services/reporting.h"

#include "core/services/moduleidentity.h"

#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kxloggerlite.h>

#include <QCoreApplication>
#include <QLibrary>

namespace {

/// The most bytes, in UTF-8, of a log line or of a monitor record's texts.
constexpr int kReportLimit = 64 * 1024;

/// The first `limit` bytes of the text, or fewer where the cut would split a character.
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
    return QString::fromUtf8(bytes);
}

/// Takes what it can of `budget`.
void capInto(QString &text, int &budget)
{
    text = cutToBytes(text, budget);
    budget -= text.toUtf8().size();
}

void postEvent(const QString &name, const EventParams &params, int category, int level,
               double probability)
{
    if (KDcInfoC *client = KDcInfoC::instance())
        client->postGeneralEvent(safeForReport(name), safeForReport(params), category, level,
                                 probability, true);
}

/// Cut before and after: a text that is too long need not be read whole, and withholding a value
/// can make it longer.
QString reportable(const QString &text)
{
    return cappedForReport(safeForReport(cappedForReport(text)));
}

void writeLog(const QString &level, const QString &tag, const QString &message)
{
    KxLoggerLite::writeMsg(level, reportable(tag), reportable(message));
}

void reportError(const QString &category, const QString &message)
{
    logError(kModuleTag, category + ',' + message);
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
    if (KDcInfoCDetail::isFirebasePlatform())
        return;
    static const SREMonitorPostFunction post = resolveSREMonitorPost();
    if (!post)
        return;

    int budget = kReportLimit;
    for (QString *text :
         {&record.module, &record.category, &record.message, &record.traceId, &record.scene}) {
        *text = safeForReport(cutToBytes(*text, budget));
        capInto(*text, budget);
    }
    QMap<QString, QString> extra;
    QMap<QString, QString> cutExtra;
    for (auto it = record.extra.cbegin(); it != record.extra.cend(); ++it)
        cutExtra.insert(cutToBytes(it.key(), kReportLimit), cutToBytes(it.value(), kReportLimit));
    const QMap<QString, QString> safeExtra = safeForReport(cutExtra);
    for (auto it = safeExtra.cbegin(); it != safeExtra.cend() && budget > 0; ++it) {
        QString key = it.key();
        QString value = it.value();
        capInto(key, budget);
        capInto(value, budget);
        extra.insert(key, value);
    }
    record.extra = extra;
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
