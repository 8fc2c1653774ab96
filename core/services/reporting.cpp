#include "core/services/reporting.h"

#include "core/services/moduleidentity.h"

#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kxloggerlite.h>

#include <QCoreApplication>
#include <QLibrary>
#include <QRegularExpression>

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

/// Query or fragment items, with their names alone.
QString itemNames(const QString &items)
{
    QStringList names = items.split('&');
    for (QString &item : names) {
        if (const int equals = item.indexOf('='); equals >= 0)
            item.truncate(equals + 1);
    }
    return names.join('&');
}

QString withoutSecrets(const QString &address)
{
    const int fragment = address.indexOf('#');
    const QString beforeFragment = address.left(fragment);
    const int query = beforeFragment.indexOf('?');

    const int authority = address.indexOf("://") + 3;
    const QString rest = beforeFragment.left(query).mid(authority);
    const int userEnd = rest.left(rest.indexOf('/')).lastIndexOf('@');
    QString result = address.left(authority) + rest.mid(userEnd + 1);
    if (query >= 0)
        result += '?' + itemNames(beforeFragment.mid(query + 1));
    if (fragment >= 0)
        result += '#' + itemNames(address.mid(fragment + 1));
    return result;
}

void postEvent(const QString &name, const EventParams &params, int category, int level,
               double probability)
{
    if (KDcInfoC *client = KDcInfoC::instance())
        client->postGeneralEvent(name, params, category, level, probability, true);
}

void reportError(const QString &category, const QString &message)
{
    KxLoggerLite::writeError(kModuleTag, cappedForReport(category + ',' + message));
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

QString withoutQueryValues(const QString &text)
{
    // A scheme, "://", and what follows up to a blank, a quote or an angle bracket.
    static const QRegularExpression address(R"([A-Za-z][A-Za-z0-9+.-]*://[^\s"'<>]*)");
    QString result;
    int done = 0;
    for (QRegularExpressionMatchIterator it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(done, match.capturedStart() - done);
        result += withoutSecrets(match.captured());
        done = match.capturedEnd();
    }
    return done == 0 ? text : result + text.mid(done);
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
    for (QString *text : {&record.module, &record.category, &record.message})
        capInto(*text, budget);
    QMap<QString, QString> extra;
    for (auto it = record.extra.cbegin(); it != record.extra.cend() && budget > 0; ++it) {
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
    reportError("network_error",
                QString("url:%1,msg:%2").arg(withoutQueryValues(url), withoutQueryValues(message)));
}

void monitorNetworkError(const QString &message)
{
    postSREMonitor({kModuleTag, "network_error", message});
}
