#include "kdownload/kdownloadtask.h"

#include "kdownload/khttptransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

/// Of a refusal's body, which is kept only to be logged or reported.
constexpr int kKeptRefusalSize = 64 << 10;
constexpr int kWriteFailed = -1;
constexpr int kMaxPartialNumber = 1000;

enum class Hold { Alone, Unsupported, Taken };

/// A live partial file is held locked, by the transfers of any process, where the file system has
/// locks. Where it has none, a file is only ever known to be one's own.
Hold holdAlone(int handle)
{
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
        return Hold::Alone;
    return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS ? Hold::Unsupported
                                                                     : Hold::Taken;
}

bool isNamed(int handle, const QString &name)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(handle, &opened) == 0
           && ::lstat(QFile::encodeName(name).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

/// Of a name in a folder, in bytes.
constexpr int kMaxNameLength = 255;

/// In the same folder. Where the whole name and the suffix would be too long for a name, it keeps
/// as much of the name as leaves room, in whole characters, as the add-on's partial files do.
QString partialFileName(const QString &targetName, int number)
{
    const QString suffix = number == 0 ? QString(".fbltmp") : QString(".%1.fbltmp").arg(number);
    const int room = kMaxNameLength - int(QFile::encodeName(suffix).size());
    int kept = 0;
    for (int length = 0; kept < targetName.size();) {
        const int units = targetName.at(kept).isHighSurrogate() ? 2 : 1;
        length += int(QFile::encodeName(targetName.mid(kept, units)).size());
        if (length > room)
            break;
        kept += units;
    }
    return targetName.left(kept) + suffix;
}

QString partialPath(const QString &target, int number)
{
    const QString name = QFileInfo(target).fileName();
    return target.chopped(name.size()) + partialFileName(name, number);
}

/// What a crash left is held by nobody.
bool removeIfLeftover(const QString &name)
{
    const int handle =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool removed =
        holdAlone(handle) == Hold::Alone && isNamed(handle, name) && QFile::remove(name);
    ::close(handle);
    return removed;
}

/// 0, or the errno of the failure.
int writeAll(int handle, const QByteArray &data)
{
    for (qint64 done = 0; done < data.size();) {
        const ssize_t written =
            ::write(handle, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno != EINTR)
            return errno;
        done += qMax<ssize_t>(written, 0);
    }
    return 0;
}

QString describeWriteError(int error)
{
    const bool isFull = error == ENOSPC || error == EFBIG || error == EDQUOT;
    return isFull ? "the disk is full: " + qt_error_string(error)
                  : "the file could not be written: " + qt_error_string(error);
}

void syncFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

/// Whatever their number.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.dir();
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> present(entries.begin(), entries.end());
    for (int number = 0; !present.isEmpty() && number <= kMaxPartialNumber; ++number) {
        const QString name = partialFileName(info.fileName(), number);
        if (present.contains(name))
            removeIfLeftover(folder.filePath(name));
    }
}

} // namespace

/// The file in which a download grows. The add-on keeps partial files of its own for its exports,
/// as it would in the suite, where this library's code is not its to use: the two meet only in the
/// names and in the lock, by which neither takes the other's live file for a leftover of a crash.
class KDownloadTask::PartialFile
{
public:
    explicit PartialFile(const QString &target)
        : m_target(target)
    {
    }
    ~PartialFile() { discard(); }
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    bool open()
    {
        removeLeftovers(m_target);
        for (int number = 0; number <= kMaxPartialNumber; ++number) {
            const QString name = partialPath(m_target, number);
            Creation creation = create(name);
            if (creation == NameTaken && removeIfLeftover(name))
                creation = create(name);
            if (creation != NameTaken) // Only a taken name is a reason to try the next one.
                return creation == Created;
        }
        return false;
    }

    /// Straight to the file, so that it is the write that fails on a full disk, and says so.
    bool write(const QByteArray &data)
    {
        const int error = writeAll(m_file.handle(), data);
        if (error != 0)
            m_error = describeWriteError(error);
        return error == 0;
    }
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

    /// On the disk before it bears the target's name, and the name on the disk before it returns,
    /// so that a power cut leaves the old file or the new one, and never an empty one.
    bool commit()
    {
        const bool moved = isOwn() && ::fsync(m_file.handle()) == 0
                           && ::rename(QFile::encodeName(m_name).constData(),
                                       QFile::encodeName(m_target).constData())
                                  == 0;
        if (!moved)
            discard();
        m_file.close();
        if (moved)
            syncFolderOf(m_target);
        return moved;
    }

    void discard()
    {
        if (isOwn())
            QFile::remove(m_name); // Before the close, which ends the lock.
        m_file.close();
    }

private:
    enum Creation { Created, NameTaken, Failed };

    Creation create(const QString &name)
    {
        const int handle = ::open(QFile::encodeName(name).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0) {
            const int error = errno;
            m_error = qt_error_string(error);
            return error == EEXIST ? NameTaken : Failed;
        }
        m_name = name;
        m_error.clear();
        if (!m_file.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::AutoCloseHandle)) {
            ::close(handle);
            QFile::remove(name);
            return Failed;
        }
        // Until it is locked, another transfer may take it for a leftover and remove it.
        if (holdAlone(handle) != Hold::Taken && isOwn())
            return Created;
        discard();
        return NameTaken;
    }

    bool isOwn() const { return m_file.isOpen() && isNamed(m_file.handle(), m_name); }

    QString m_target;
    QString m_name;
    QString m_error;
    QFile m_file;
};

bool isCutShort(const QNetworkReply &reply, qint64 received)
{
    // The length of a compressed body says nothing about what it unpacks to.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return (encoding.isEmpty() || encoding == "identity")
           && received < reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

namespace {

/// As QtNetwork names them, for the callers that tell one refusal from another.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status / 100 == 5   ? QNetworkReply::UnknownServerError
               : status / 100 == 4 ? QNetworkReply::UnknownContentError
                                   : QNetworkReply::ProtocolFailure;
    }
}

} // namespace

KDownloadTask::KDownloadTask(QObject *parent)
    : QObject(parent)
{
}

KDownloadTask::~KDownloadTask() = default;

void KDownloadTask::attach(TASKID id, KDownloadMgr *manager)
{
    m_id = id;
    m_manager = manager ? manager : KDownloadMgr::defaultInstance();
    m_params = m_manager->m_unattached.take(id);
}

void KDownloadTask::run()
{
    const KHttpRequest request = m_params.toHttpRequest();
    const QString scheme = request.url.scheme();
    if (!m_manager || (scheme != "http" && scheme != "https")) {
        failLater(QNetworkReply::ProtocolUnknownError, "the address is not http or https");
        return;
    }
    if (!m_params.savePath().isEmpty()) {
        m_partialFile = std::make_unique<PartialFile>(m_params.savePath());
        if (!m_partialFile->open()) {
            failLater(kWriteFailed, m_partialFile->errorString());
            return;
        }
    }
    m_transfer = std::make_unique<KHttpTransfer>(
        request, [this](const QByteArray &piece) { return take(piece); });
    connect(m_transfer.get(), &KHttpTransfer::finished, this, &KDownloadTask::finish);
    m_transfer->start();
}

bool KDownloadTask::take(const QByteArray &piece)
{
    m_received += piece.size();
    if (!isSuccessStatus()) {
        // The rest is read all the same, so that the transfer fails as it would have.
        m_data += piece.left(kKeptRefusalSize - m_data.size());
        return true;
    }
    if (!m_partialFile) {
        m_data += piece;
    } else if (!m_partialFile->write(piece)) {
        m_writeError = m_partialFile->errorString();
        return false;
    }
    // Later, since a receiver may delete the task, and the transfer must not go from under itself.
    if (!std::exchange(m_progressPending, true)) {
        QTimer::singleShot(0, this, [this] {
            m_progressPending = false;
            const QByteArray encoding = m_transfer ? m_transfer->header("Content-Encoding") : "";
            const qint64 total = encoding.isEmpty() && m_transfer
                                     ? m_transfer->header("Content-Length").toLongLong()
                                     : 0;
            emit onProgress(m_id, m_received, total);
        });
    }
    return true;
}

void KDownloadTask::finish()
{
    const KHttpTransfer &transfer = *m_transfer;
    const int status = transfer.httpStatus();
    if (!m_writeError.isEmpty())
        fail(kWriteFailed, m_writeError);
    else if (transfer.isBodyTooLarge())
        fail(transfer.error(), transfer.errorString(), QByteArray());
    else if (transfer.error() != QNetworkReply::NoError)
        fail(transfer.error(), transfer.errorString());
    else if (status >= 400)
        fail(errorOfStatus(status),
             QString("Error transferring %1 - server replied: %2")
                 .arg(transfer.url().toString(), QString::fromUtf8(transfer.reasonPhrase())));
    else if (!isSuccessStatus())
        fail(QNetworkReply::ProtocolFailure,
             QString("unexpected HTTP status %1").arg(QString::number(status)));
    else if (!commitFile())
        fail(kWriteFailed, "the file could not be replaced");
    else
        emit onSuccess(m_id, m_params.savePath());
}

bool KDownloadTask::commitFile()
{
    return !m_partialFile || m_partialFile->commit();
}

void KDownloadTask::fail(int errorCode, const QString &description, std::optional<QByteArray> data)
{
    if (m_partialFile)
        m_partialFile->discard();
    if (data)
        m_data = *data;
    emit onError(m_id, {errorCode, httpStatus(), description, m_params.url()});
}

void KDownloadTask::failLater(int errorCode, const QString &description)
{
    QTimer::singleShot(0, this, [this, errorCode, description] { fail(errorCode, description); });
}

int KDownloadTask::httpStatus() const
{
    return m_transfer ? m_transfer->httpStatus() : 0;
}

bool KDownloadTask::isSuccessStatus() const
{
    // Nothing here asks for a range: a part of the file is not the file.
    const int status = httpStatus();
    return status / 100 == 2 && status != 206;
}
