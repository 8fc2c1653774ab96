#include "kdownload/kdownloadtask.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

constexpr qint64 kReadBufferSize = 4 << 20;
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

QString partialName(const QString &target, int number)
{
    return number == 0 ? target + ".fbltmp"
                       : QString("%1.%2.fbltmp").arg(target, QString::number(number));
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

/// Whatever their number.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.dir();
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> present(entries.begin(), entries.end());
    for (int number = 0; !present.isEmpty() && number <= kMaxPartialNumber; ++number) {
        const QString name = partialName(info.fileName(), number);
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
            const QString name = partialName(m_target, number);
            Creation creation = create(name);
            if (creation == NameTaken && removeIfLeftover(name))
                creation = create(name);
            if (creation != NameTaken) // Only a taken name is a reason to try the next one.
                return creation == Created;
        }
        return false;
    }

    /// Unbuffered, so that it is the write that fails on a full disk, and not a later flush.
    bool write(const QByteArray &data) { return m_file.write(data) == data.size(); }
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

    bool commit()
    {
        std::error_code error = std::make_error_code(std::errc::no_such_file_or_directory);
        if (isOwn())
            std::filesystem::rename(m_name.toStdU16String(), m_target.toStdU16String(), error);
        if (error)
            discard();
        m_file.close();
        return !error;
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

KDownloadTask::KDownloadTask(QObject *parent)
    : QObject(parent)
{
}

KDownloadTask::~KDownloadTask()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void KDownloadTask::attach(TASKID id, KDownloadMgr *manager)
{
    m_id = id;
    m_manager = manager ? manager : KDownloadMgr::defaultInstance();
    m_params = m_manager->m_unattached.take(id);
}

void KDownloadTask::run()
{
    const QNetworkRequest request = m_params.toRequest();
    const QString scheme = request.url().scheme();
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

    QNetworkAccessManager *network = m_manager->m_network;
    switch (m_params.operation()) {
    case KDownloadParams::Post:
        m_reply = network->post(request, m_params.uploadData());
        break;
    case KDownloadParams::Put:
        m_reply = network->put(request, m_params.uploadData());
        break;
    case KDownloadParams::Get:
        m_reply = network->get(request);
        break;
    }
    m_reply->setReadBufferSize(kReadBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &KDownloadTask::readAvailable);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit onProgress(m_id, received, total); });
    // Queued, so that a receiver may delete the task without pulling the reply from under Qt.
    connect(m_reply, &QNetworkReply::finished, this, &KDownloadTask::finish, Qt::QueuedConnection);
}

void KDownloadTask::readAvailable()
{
    if (!m_reply->isOpen())
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (!isSuccessStatus()) {
        // The rest is read all the same, so that the reply fails as it would have.
        m_data += chunk.left(kKeptRefusalSize - m_data.size());
    } else if (!m_partialFile) {
        m_data += chunk;
    } else if (!m_partialFile->write(chunk)) {
        m_writeError = m_partialFile->errorString();
        m_reply->abort();
    }
}

void KDownloadTask::finish()
{
    if (!m_reply) {
        fail(QNetworkReply::OperationCanceledError, "the download manager is gone");
        return;
    }
    readAvailable();
    m_reply->disconnect(this);
    m_reply->deleteLater();

    if (!m_writeError.isEmpty())
        fail(kWriteFailed, m_writeError);
    else if (m_reply->error() != QNetworkReply::NoError)
        fail(m_reply->error(), m_reply->errorString());
    else if (!isSuccessStatus())
        fail(QNetworkReply::ProtocolFailure, "unexpected HTTP status");
    else if (isCutShort(*m_reply, m_received))
        fail(QNetworkReply::RemoteHostClosedError, "the answer was cut short");
    else if (!commitFile())
        fail(kWriteFailed, "the file could not be replaced");
    else
        emit onSuccess(m_id, m_params.savePath());
}

bool KDownloadTask::commitFile()
{
    return !m_partialFile || m_partialFile->commit();
}

void KDownloadTask::fail(int errorCode, const QString &description)
{
    if (m_partialFile)
        m_partialFile->discard();
    emit onError(m_id, {errorCode, httpStatus(), description, m_params.url()});
}

void KDownloadTask::failLater(int errorCode, const QString &description)
{
    QTimer::singleShot(0, this, [this, errorCode, description] { fail(errorCode, description); });
}

int KDownloadTask::httpStatus() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

bool KDownloadTask::isSuccessStatus() const
{
    return httpStatus() / 100 == 2;
}
