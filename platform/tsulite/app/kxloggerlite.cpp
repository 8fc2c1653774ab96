#include "tsulite/app/kxloggerlite.h"

#include <zeb/profile.h>

#include <QDateTime>

QString KxLoggerLite::Info()
{
    return "Info";
}

QString KxLoggerLite::Warning()
{
    return "Warning";
}

QString KxLoggerLite::Error()
{
    return "Error";
}

void KxLoggerLite::writeMsg(const QString &level, const QString &tag, const QString &message)
{
    const QString time = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    QString line = QString("%1 [%2] [%3] %4").arg(time, level, tag, message);
    // Messages quote pages and servers, which must not be able to forge a line.
    line.replace('\r', "\\r").replace('\n', "\\n");
    zeb::profile::appendLog("vireo.log", line.toUtf8()); // It cuts a line that is too long.
}

void KxLoggerLite::writeInfo(const QString &tag, const QString &message)
{
    writeMsg(Info(), tag, message);
}

void KxLoggerLite::writeWarning(const QString &tag, const QString &message)
{
    writeMsg(Warning(), tag, message);
}

void KxLoggerLite::writeError(const QString &tag, const QString &message)
{
    writeMsg(Error(), tag, message);
}

void _tsu_log_msg(const wchar_t *level, const wchar_t *tag, const wchar_t *message)
{
    KxLoggerLite::writeMsg(QString::fromWCharArray(level), QString::fromWCharArray(tag),
                           QString::fromWCharArray(message));
}
