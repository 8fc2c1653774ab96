#include "zeb/profile.h"

#include "zeb/secretfilter.h"
#include "zeb/settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace zeb::profile {
namespace {

constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

QString randomHex(int byteCount)
{
    QByteArray bytes(byteCount, 0);
    if (RAND_bytes(reinterpret_cast<uchar *>(bytes.data()), byteCount) != 1)
        qFatal("The system has no source of random numbers.");
    return bytes.toHex();
}

/// No server here decrypts the store's payloads, so the private half is not kept.
QString newRsaPublicKey()
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    QByteArray der(qMax(0, i2d_PUBKEY(key.get(), nullptr)), 0);
    auto *out = reinterpret_cast<uchar *>(der.data());
    i2d_PUBKEY(key.get(), &out);
    return der.toBase64();
}

QVariantMap defaultAccount()
{
    return {{"account/loggedin", true},         {"account/userid", "1001"},
            {"account/nickname", "Local User"}, {"account/email", "user@example.com"},
            {"account/companyid", "0"},         {"account/cookie", "quelm_sid=" + randomHex(16)}};
}

QVariantMap defaultSecrets()
{
    return {{"secrets/appId", randomHex(16)},
            {"secrets/appSecret", randomHex(32)},
            {"secrets/previewTokenSalt", QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {"secrets/storeRsaPublicKey", newRsaPublicKey()}};
}

bool createIfMissing(const QString &fileName, QVariantMap (*defaults)())
{
    QFile file(path(fileName));
    if (file.size() > 0) // An interrupted first start leaves it empty.
        return true;
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFile))
        return false;
    file.close();

    QSettings settings(file.fileName(), QSettings::IniFormat);
    const QVariantMap values = defaults();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool createPluginList()
{
    QFile file(path("plugins.ini"));
    return file.exists() || (file.open(QIODevice::WriteOnly) && file.write("[plugins]\n") > 0);
}

bool createFolders(const QString &directory)
{
    const bool isNew = !QFileInfo::exists(directory);
    if (!QDir().mkpath(directory))
        return false;
    if (isNew && !QFile::setPermissions(directory, kPrivateFile | QFile::ExeOwner))
        return false;
    return QFileInfo(directory).isWritable() && QDir(directory).mkpath("logs");
}

} // namespace

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/vireo";
}

bool open(const QString &directory, QString *error)
{
    const QString root = QDir(directory).absolutePath();
    qputenv(kEnvironmentVariable, root.toUtf8());

    if (directory.isEmpty() || !createFolders(root)
        || !createIfMissing("account.ini", defaultAccount)
        || !createIfMissing("secrets.ini", defaultSecrets) || !createPluginList()) {
        if (error)
            *error = QString("cannot use \"%1\" as the profile directory").arg(directory);
        return false;
    }
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, path("settings"));
        QSettings::setPath(format, QSettings::SystemScope, path("settings/system"));
    }
    return true;
}

QString path(const QString &relativePath)
{
    const QString root = QString::fromUtf8(qgetenv(kEnvironmentVariable));
    return relativePath.isEmpty() ? root : root + '/' + relativePath;
}

namespace {

/// A log is written in parts of this size at most, and keeps this many parts before the current
/// one: whatever a page writes, all of a log takes no more than their sum.
constexpr qint64 kLogPartSize = 8 * 1024 * 1024;
constexpr int kOlderLogParts = 3;

/// The profile's own secrets go from its records, whoever hands them over.
void withholdProfileSecrets()
{
    QStringList cookies;
    for (const QString &cookie : KProfileSettings("account.ini").text("account/cookie").split(';'))
        cookies << cookie.section('=', 1).trimmed();
    secrets::withholdValues("the profile's account", cookies);
    secrets::withholdValues("the profile's secrets",
                            {secret("appId"), secret("appSecret"), secret("previewTokenSalt")});
}

QVariantMap mapWithoutSecrets(const QVariantMap &values);

QVariant valueWithoutSecrets(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return secrets::safeForReport(value.toString());
    case QMetaType::QVariantMap:
        return mapWithoutSecrets(value.toMap());
    case QMetaType::QJsonObject:
        return mapWithoutSecrets(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonValue:
        return valueWithoutSecrets(value.toJsonValue().toVariant());
    case QMetaType::QStringList: {
        QStringList items = value.toStringList();
        for (QString &item : items)
            item = secrets::safeForReport(item);
        return items;
    }
    case QMetaType::QJsonArray:
    case QMetaType::QVariantList: {
        QVariantList items = value.userType() == QMetaType::QJsonArray
                                 ? value.toJsonArray().toVariantList()
                                 : value.toList();
        std::transform(items.begin(), items.end(), items.begin(), valueWithoutSecrets);
        return items;
    }
    default:
        return value;
    }
}

QVariantMap mapWithoutSecrets(const QVariantMap &values)
{
    QVariantMap result;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const bool isSecret = secrets::namesSecret(it.key()) && *it != "";
        result.insert(secrets::safeForReport(it.key()),
                      isSecret ? secrets::kWithheld : valueWithoutSecrets(*it));
    }
    return result;
}

QString partPath(const QString &log, int part)
{
    return part == 0 ? log : QString("%1.%2").arg(log).arg(part);
}

/// The oldest part goes, and each of the others becomes one older.
void rotate(const QString &log)
{
    QFile::remove(partPath(log, kOlderLogParts));
    for (int part = kOlderLogParts - 1; part >= 0; --part)
        QFile::rename(partPath(log, part), partPath(log, part + 1));
}

} // namespace

QVariantMap withoutSecrets(const QVariantMap &values)
{
    withholdProfileSecrets();
    return mapWithoutSecrets(values);
}

QString withoutSecrets(QString text)
{
    withholdProfileSecrets();
    return secrets::safeForReport(text);
}

void appendLog(const QString &fileName, const QByteArray &line)
{
    const QString logPath = path("logs/" + fileName);
    const QByteArray entry = line.left(int(kLogPartSize) - 1) + '\n';
    if (const qint64 size = QFileInfo(logPath).size();
        size > 0 && size + entry.size() > kLogPartSize)
        rotate(logPath);
    QFile log(logPath);
    if (log.open(QIODevice::Append | QIODevice::Unbuffered))
        log.write(entry);
}

void appendRecord(const QString &fileName, const QVariantMap &record)
{
    appendLog(fileName, QJsonDocument::fromVariant(record).toJson(QJsonDocument::Compact));
}

void recordShellCall(const QString &call, const QVariantMap &args)
{
    appendRecord("shell.jsonl", {{"call", call}, {"args", withoutSecrets(args)}});
}

} // namespace zeb::profile
