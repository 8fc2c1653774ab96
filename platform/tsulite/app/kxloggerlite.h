#pragma once

#include <QString>

/// Writes "logs/vireo.log".
class KxLoggerLite
{
public:
    static QString Info();
    static QString Warning();
    static QString Error();

    static void writeMsg(const QString &level, const QString &tag, const QString &message);
    static void writeInfo(const QString &tag, const QString &message);
    static void writeWarning(const QString &tag, const QString &message);
    static void writeError(const QString &tag, const QString &message);
};

/// The logger for callers without Qt, who find it by name.
extern "C" void _tsu_log_msg(const wchar_t *level, const wchar_t *tag, const wchar_t *message);
