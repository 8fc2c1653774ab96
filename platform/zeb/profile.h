#pragma once

#include <QString>
#include <QVariantMap>

/// The directory that holds all state. Its files are read anew on every use, so a change takes
/// effect at once.
namespace zeb::profile {

/// Through this variable the Win32 layer and child processes find the open profile.
inline constexpr char kEnvironmentVariable[] = "VIREO_PROFILE";

QString defaultPath();

/// Makes `directory` the profile of this process, creates missing files with working defaults and
/// moves the Qt settings into it. Call it before the application object is made.
bool open(const QString &directory, QString *error = nullptr);

QString path(const QString &relativePath = {});

/// The values with every session, ticket, token, signature and cookie left out, be it under a key,
/// in JSON text (an object or an array) or in an address's query, within maps, lists, string lists
/// and JSON objects and arrays at any depth. Only the fact that there was one remains.
QVariantMap withoutSecrets(const QVariantMap &values);
QString withoutSecrets(QString text);

/// Appends one line to a file in "logs" and flushes it.
void appendLog(const QString &fileName, const QByteArray &line);
void appendRecord(const QString &fileName, const QVariantMap &record);

/// Notes a request to the shell, the desktop or another product in "logs/shell.jsonl",
/// `withoutSecrets`. What an add-on logs or posts is its own to keep clean.
void recordShellCall(const QString &call, const QVariantMap &args);

} // namespace zeb::profile
