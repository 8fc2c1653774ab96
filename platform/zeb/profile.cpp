#include "zeb/profile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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

constexpr char kWithheld[] = "(withheld)";

bool namesSecret(const QString &name)
{
    static const QRegularExpression secret("session|ticket|token|signature|cookie|^sig(n)?$",
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

QVariant valueWithoutSecrets(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return withoutSecrets(value.toString());
    case QMetaType::QVariantMap:
        return withoutSecrets(value.toMap());
    case QMetaType::QJsonObject:
        return withoutSecrets(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonValue:
        return valueWithoutSecrets(value.toJsonValue().toVariant());
    case QMetaType::QStringList: {
        QStringList items = value.toStringList();
        for (QString &item : items)
            item = withoutSecrets(item);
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

} // namespace

QVariantMap withoutSecrets(const QVariantMap &values)
{
    QVariantMap result;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const bool isSecret = namesSecret(it.key()) && *it != "";
        result.insert(it.key(), isSecret ? kWithheld : valueWithoutSecrets(*it));
    }
    return result;
}

QString withoutSecrets(QString text)
{
    if (const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8()); !json.isNull()) {
        const QVariant values = json.toVariant();
        const QVariant withheld = valueWithoutSecrets(values);
        return withheld == values ? text
                                  : QString::fromUtf8(QJsonDocument::fromVariant(withheld).toJson(
                                      QJsonDocument::Compact));
    }
    // The value of a query item such as "encrypted_session=…" or "x-sign=…".
    static const QRegularExpression queryItem(
        R"((?:session|ticket|token|signature|cookie|\bsig|\bsign)\w*=\K[^&#\s"',]+)",
        QRegularExpression::CaseInsensitiveOption);
    return text.replace(queryItem, kWithheld);
}

void appendLog(const QString &fileName, const QByteArray &line)
{
    QFile log(path("logs/" + fileName));
    if (log.open(QIODevice::Append | QIODevice::Unbuffered))
        log.write(line + '\n');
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
