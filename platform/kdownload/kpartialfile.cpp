#include "kdownload/kpartialfile.h"

#include <QMutex>
#include <QSet>

#include <sys/stat.h>

#include <filesystem>
#include <utility>

namespace {

constexpr int kMaxNumber = 1000;

using Identity = std::pair<dev_t, ino_t>;

/// The partial files that live transfers of this process have created, by identity rather than by
/// name, since one file has many names.
struct LiveFiles
{
    QMutex mutex;
    QSet<Identity> identities;
};

LiveFiles &liveFiles()
{
    static LiveFiles files;
    return files;
}

bool isLive(const Identity &identity)
{
    LiveFiles &live = liveFiles();
    const QMutexLocker lock(&live.mutex);
    return live.identities.contains(identity);
}

void setLive(const Identity &identity, bool isLive)
{
    LiveFiles &live = liveFiles();
    const QMutexLocker lock(&live.mutex);
    if (isLive)
        live.identities.insert(identity);
    else
        live.identities.remove(identity);
}

bool identify(const QString &path, Identity &identity)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    identity = {status.st_dev, status.st_ino};
    return true;
}

} // namespace

KPartialFile::KPartialFile(const QString &target)
    : m_target(target)
{
}

KPartialFile::~KPartialFile()
{
    discard();
}

void KPartialFile::setTarget(const QString &target)
{
    if (!isOpen())
        m_target = target;
}

bool KPartialFile::open()
{
    if (isOpen())
        return true;
    for (int number = 0; number <= kMaxNumber; ++number) {
        const QString name = number == 0
                                 ? m_target + ".fbltmp"
                                 : QString("%1.%2.fbltmp").arg(m_target, QString::number(number));
        if (create(name))
            return true;
        Identity existing;
        if (!identify(name, existing))
            return false; // Not there, and yet it cannot be created: the folder is the cause.
        // Any other file of that name is what a crash has left.
        if (!isLive(existing) && QFile::remove(name) && create(name))
            return true;
    }
    return false;
}

bool KPartialFile::create(const QString &name)
{
    m_file.setFileName(name);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;
    struct stat status
    {
    };
    if (::fstat(m_file.handle(), &status) != 0) {
        m_file.close();
        QFile::remove(name);
        return false;
    }
    m_device = status.st_dev;
    m_inode = status.st_ino;
    setLive({m_device, m_inode}, true);
    return true;
}

bool KPartialFile::write(const QByteArray &data)
{
    return data.isEmpty() || (isOpen() && m_file.write(data) == data.size());
}

bool KPartialFile::isIntact() const
{
    Identity identity;
    return isOpen() && identify(m_file.fileName(), identity)
           && identity == Identity{m_device, m_inode};
}

bool KPartialFile::commit()
{
    std::error_code error;
    // Only another process could take the name between this test and the move, and only by
    // removing this file first.
    if (isIntact())
        std::filesystem::rename(m_file.fileName().toStdU16String(), m_target.toStdU16String(),
                                error);
    else
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (error) {
        discard();
        return false;
    }
    m_file.close();
    setLive({m_device, m_inode}, false);
    return true;
}

void KPartialFile::discard()
{
    if (!isOpen())
        return;
    if (isIntact())
        QFile::remove(m_file.fileName());
    m_file.close();
    setLive({m_device, m_inode}, false);
}
