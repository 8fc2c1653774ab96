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

#include <QMutex>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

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
/// The most bytes of a line, and so of a record, which quote pages and servers.
constexpr int kLongestLine = 64 * 1024;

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

/// The bytes that compact JSON writes for the character at `i` (with the next one, when the two
/// make a pair), and how many characters that is.
std::pair<int, int> jsonCharacter(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
        if (std::string_view("\"\\\b\f\n\r\t").find(char(c)) != std::string_view::npos)
            return {2, 1};
        return {c < 0x20 ? 6 : 1, 1};
    }
    if (c < 0x800)
        return {2, 1};
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {4, 2};
    return {QChar::isSurrogate(c) ? 6 : 3, 1}; // A lone half is escaped.
}

/// How many characters of the text compact JSON writes within `budget` bytes, its quotes aside,
/// and how many bytes they take.
std::pair<qsizetype, qint64> jsonTextWithin(QStringView text, qint64 budget)
{
    qsizetype i = 0;
    qint64 used = 0;
    while (i < text.size()) {
        const auto [bytes, length] = jsonCharacter(text, i);
        if (used + bytes > budget)
            break;
        used += bytes;
        i += length;
    }
    return {i, used};
}

qint64 jsonScalarSize(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).size() - 2;
}

/// The bytes of the value in compact JSON, or some number over `limit` once it is over.
qint64 jsonSize(const QJsonValue &value, qint64 limit)
{
    if (value.isString()) {
        const QString text = value.toString();
        const auto [fitting, used] = jsonTextWithin(text, limit);
        return fitting < text.size() ? limit + 1 : used + 2;
    }
    qint64 size = 2;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (size > limit)
                break;
            size += jsonSize(item, limit - size) + 1;
        }
        return size;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end() && size <= limit; ++it)
            size += jsonSize(it.key(), limit - size) + jsonSize(*it, limit - size) + 2;
        return size;
    }
    return jsonScalarSize(value);
}

/// Cuts records so that each stays one valid line of JSON: within the record, texts are cut, and
/// objects and arrays keep the members that fit, an object its shortest first so that a long one
/// leaves the others whole.
class RecordCut
{
public:
    /// Before the filter, a cut may leave the start of a secret that it could not tell.
    explicit RecordCut(bool isFiltered)
        : m_isFiltered(isFiltered)
    {
    }

    QJsonObject operator()(const QJsonObject &record) const
    {
        for (qint64 budget = kLongestLine; budget > 0;) {
            qint64 left = budget;
            const QJsonObject cut = capped(record, left).value_or(QJsonValue()).toObject();
            const qint64 size = QJsonDocument(cut).toJson(QJsonDocument::Compact).size();
            if (size <= kLongestLine)
                return cut;
            budget -= size - kLongestLine;
        }
        return {};
    }

private:
    /// What is left of the value within `budget` bytes, which it takes from the budget; nothing
    /// when not even an empty one fits.
    std::optional<QJsonValue> capped(const QJsonValue &value, qint64 &budget) const
    {
        if (value.isString())
            return cappedText(value.toString(), budget);
        if (value.isArray() || value.isObject()) {
            if (budget < 2)
                return {};
            budget -= 2;
            return value.isArray() ? QJsonValue(cappedArray(value.toArray(), budget))
                                   : QJsonValue(cappedObject(value.toObject(), budget));
        }
        const QJsonValue scalar = value.isUndefined() ? QJsonValue() : value;
        const qint64 size = jsonScalarSize(scalar);
        if (size > budget)
            return {};
        budget -= size;
        return scalar;
    }

    std::optional<QString> cappedText(const QString &text, qint64 &budget) const
    {
        if (budget < 2)
            return {};
        auto [fitting, used] = jsonTextWithin(text, budget - 2);
        if (fitting == text.size()) {
            budget -= used + 2;
            return text;
        }
        QString cut = text.left(fitting);
        if (!m_isFiltered) {
            cut = secrets::withoutCutHeldValue(cut);
            used = jsonTextWithin(cut, budget).second;
        }
        budget -= used + 2;
        return cut;
    }

    QJsonArray cappedArray(const QJsonArray &array, qint64 &budget) const
    {
        QJsonArray cut;
        for (const QJsonValue &item : array) {
            qint64 left = budget - (cut.isEmpty() ? 0 : 1);
            const std::optional<QJsonValue> kept = capped(item, left);
            if (!kept)
                break;
            cut.append(*kept);
            budget = left;
        }
        return cut;
    }

    QJsonObject cappedObject(const QJsonObject &object, qint64 &budget) const
    {
        QList<std::pair<qint64, QString>> bySize;
        for (auto it = object.begin(); it != object.end(); ++it)
            bySize.append({jsonSize(it.key(), budget) + jsonSize(*it, budget), it.key()});
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QJsonObject cut;
        for (const auto &[size, key] : std::as_const(bySize)) {
            qint64 left = budget - (cut.isEmpty() ? 0 : 1) - 1; // A comma, and the colon.
            const std::optional<QString> keptKey = cappedText(key, left);
            if (!keptKey)
                break;
            const std::optional<QJsonValue> kept = capped(object[key], left);
            if (!kept)
                break;
            if (cut.contains(*keptKey)) // Two keys that a cut has made one.
                continue;
            cut.insert(*keptKey, *kept);
            budget = left;
        }
        return cut;
    }

    const bool m_isFiltered;
};

QByteArray partName(const QByteArray &log, int part)
{
    return part == 0 ? log : log + '.' + QByteArray::number(part);
}

bool isFile(int folder, const QByteArray &name)
{
    struct stat status = {};
    return fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(status.st_mode);
}

/// The oldest part goes, and each of the others becomes one older. Only files move: a link stays
/// where it is, and is never followed.
void rotate(int folder, const QByteArray &log)
{
    if (isFile(folder, partName(log, kOlderLogParts)))
        unlinkat(folder, partName(log, kOlderLogParts).constData(), 0);
    for (int part = kOlderLogParts - 1; part >= 0; --part) {
        if (isFile(folder, partName(log, part)))
            renameat(folder, partName(log, part).constData(), folder,
                     partName(log, part + 1).constData());
    }
}

int openLog(int folder, const QByteArray &log, struct stat *status)
{
    // Without O_NONBLOCK a FIFO in its place would hold the writer until someone read it.
    const int file = openat(folder, log.constData(),
                            O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    if (file < 0)
        return -1;
    if (fstat(file, status) != 0 || !S_ISREG(status->st_mode)) {
        close(file);
        errno = EINVAL;
        return -1;
    }
    return file;
}

/// Writes the entry in one append, after a rotation if it is due, and returns 0 or the error. The
/// caller holds the folder's lock. A write cut short, as on a full disk, is taken back whole, and
/// a line that an earlier writer left unfinished is ended first, so that no record is ever glued
/// to part of another.
int appendLocked(int folder, const QByteArray &log, QByteArray entry)
{
    struct stat status = {};
    int file = openLog(folder, log, &status);
    if (file >= 0 && status.st_size > 0 && status.st_size + entry.size() > kLogPartSize) {
        close(file);
        rotate(folder, log);
        file = openLog(folder, log, &status);
    }
    if (file < 0)
        return errno;
    char last = '\n';
    if (status.st_size > 0 && pread(file, &last, 1, status.st_size - 1) == 1 && last != '\n')
        entry.prepend('\n');
    ssize_t written = 0;
    do
        written = write(file, entry.constData(), size_t(entry.size()));
    while (written < 0 && errno == EINTR);
    int error = 0;
    if (written != entry.size()) {
        error = written < 0 ? errno : ENOSPC;
        if (written > 0 && ftruncate(file, status.st_size) != 0)
            error = errno;
    }
    close(file);
    return error;
}

/// The first time that a log cannot be written, and the first time again after it could be, the
/// shell says so on its standard error.
void noteOutcome(const QString &fileName, int error)
{
    static QMutex mutex;
    static QSet<QString> failing;
    static std::atomic<bool> anyFailing = false;
    if (error == 0 && !anyFailing)
        return;
    const QMutexLocker lock(&mutex);
    if (error == 0) {
        failing.remove(fileName);
        anyFailing = !failing.isEmpty();
        return;
    }
    if (failing.contains(fileName))
        return;
    failing.insert(fileName);
    anyFailing = true;
    std::fprintf(stderr, "vireo: cannot write %s (%s); its lines are lost until it can be\n",
                 qUtf8Printable(path("logs/" + fileName)), std::strerror(error));
}

/// Cut where no character is split.
QByteArray cutToLongestLine(QByteArray line)
{
    if (line.size() <= kLongestLine)
        return line;
    int end = kLongestLine;
    while (end > 0 && (uchar(line[end]) & 0xC0) == 0x80) // A continuation byte.
        --end;
    line.truncate(end);
    return line;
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
    if (fileName.isEmpty() || fileName.contains('/') || fileName.startsWith('.'))
        return;
    const QByteArray folderPath = QFile::encodeName(path("logs"));
    int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == ENOENT && QDir().mkpath(path("logs")))
        folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        noteOutcome(fileName, errno);
        return;
    }
    // Other shells, the local services and the tests write the same logs: the size check, the
    // renames and the write are one step for all of them. Without locks the write still is.
    while (flock(folder, LOCK_EX) != 0 && errno == EINTR) {
    }
    noteOutcome(fileName,
                appendLocked(folder, QFile::encodeName(fileName), cutToLongestLine(line) + '\n'));
    close(folder); // And with it the lock.
}

void appendRecord(const QString &fileName, const QVariantMap &record)
{
    const QJsonObject cut = RecordCut(true)(QJsonObject::fromVariantMap(record));
    appendLog(fileName, QJsonDocument(cut).toJson(QJsonDocument::Compact));
}

void recordShellCall(const QString &call, const QVariantMap &args)
{
    withholdProfileSecrets();
    // Cut before the filter, which then reads no more than a record holds however much a caller
    // hands over, and again after it, since a value withheld can be longer than the value.
    const QJsonObject cut =
        RecordCut(false)(QJsonObject::fromVariantMap({{"call", call}, {"args", args}}));
    appendRecord("shell.jsonl",
                 {{"call", cut["call"].toString()},
                  {"args", mapWithoutSecrets(cut["args"].toObject().toVariantMap())}});
}

} // namespace zeb::profile
