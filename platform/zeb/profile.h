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

/// The values without their secrets, by the rules of `zeb::secrets::safeForReport` (the profile's
/// account cookie and secrets included), within maps, lists, string lists and JSON objects and
/// arrays at any depth. A value under a key that names a secret is withheld whole.
QVariantMap withoutSecrets(const QVariantMap &values);
QString withoutSecrets(QString text);

/// Appends one line to a file in "logs" and flushes it. A log that has grown too large is rotated:
/// "name.1" is the part before the current one, and only the last few parts are kept.
void appendLog(const QString &fileName, const QByteArray &line);
void appendRecord(const QString &fileName, const QVariantMap &record);

/// Notes a request to the shell, the desktop or another product in "logs/shell.jsonl",
/// `withoutSecrets`. What an add-on logs or posts is its own to keep clean.
void recordShellCall(const QString &call, const QVariantMap &args);

} // namespace zeb::profile
