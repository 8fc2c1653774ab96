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

/// Appends one line, cut at 64 KiB, to a file in "logs" in one write, under a lock that every
/// process of the profile takes. A log that has grown too large is rotated: "name.1" is the part
/// before the current one, and only the last few parts are kept. A line that cannot be written
/// whole is not written at all, and a link is neither followed nor rotated.
void appendLog(const QString &fileName, const QByteArray &line);
/// The record as one line of JSON, its values cut within it so that the line is 64 KiB at most.
void appendRecord(const QString &fileName, const QVariantMap &record);

/// Notes a request to the shell, the desktop or another product in "logs/shell.jsonl",
/// `withoutSecrets`, cut before and after. What an add-on logs or posts is its own to keep clean.
void recordShellCall(const QString &call, const QVariantMap &args);

} // namespace zeb::profile
