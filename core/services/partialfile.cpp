#include "core/services/partialfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <io.h>
#include <share.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

constexpr int kMaxNumber = 1000;

QString partialName(const QString &target, int number)
{
    return number == 0 ? target + ".fbltmp"
                       : QString("%1.%2.fbltmp").arg(target, QString::number(number));
}

enum class Hold { Alone, Unsupported, Taken };

#ifdef Q_OS_WIN

// Qt opens a file without delete sharing, and so does `createNew`: while a transfer holds its
// partial file open, nobody can remove or replace it, and the transfer itself must close it before
// it moves or removes it. A file that can be removed is therefore nobody's.

/// A handle to a file made under that name, or -1 with errno set.
int createNew(const QString &name)
{
    int handle = -1;
    _wsopen_s(&handle, reinterpret_cast<const wchar_t *>(name.utf16()),
              _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
              _S_IREAD | _S_IWRITE);
    return handle;
}

void closeHandle(int handle)
{
    _close(handle);
}

Hold holdAlone(int)
{
    return Hold::Alone;
}

bool isStillNamed(int, const QString &name)
{
    return QFileInfo::exists(name);
}

bool removeIfLeftover(const QString &name)
{
    return QFile::remove(name);
}

void releaseBeforeMovingOrRemoving(QFile &file)
{
    file.close();
}

#else

int createNew(const QString &name)
{
    return ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
}

void closeHandle(int handle)
{
    ::close(handle);
}

// The lock marks a partial file as live, to the transfers of this process and of any other. It
// belongs to the open file, so it ends with the process, however that ends. Some file systems have
// no locks (an NFS home whose lock service is not reached, some FUSE ones): there a partial file is
// only ever known to be one's own, and nobody's file is taken for a leftover.
Hold holdAlone(int handle)
{
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
        return Hold::Alone;
    return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS ? Hold::Unsupported
                                                                     : Hold::Taken;
}

bool isStillNamed(int handle, const QString &name)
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

bool removeIfLeftover(const QString &name)
{
    // Not followed, and never waited for: whatever else bears the name is left alone.
    const int handle =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    // Removed while locked, so that nobody can take it for a leftover of their own meanwhile.
    const bool removed =
        holdAlone(handle) == Hold::Alone && isStillNamed(handle, name) && QFile::remove(name);
    ::close(handle);
    return removed;
}

void releaseBeforeMovingOrRemoving(QFile &) {}

#endif

/// Every partial file of the target that nobody holds, whatever its number.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.dir();
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> present(entries.begin(), entries.end());
    if (present.isEmpty())
        return;
    for (int number = 0; number <= kMaxNumber; ++number) {
        const QString name = partialName(info.fileName(), number);
        if (present.contains(name))
            removeIfLeftover(folder.filePath(name));
    }
}

} // namespace

PartialFile::~PartialFile()
{
    discard();
}

void PartialFile::setTarget(const QString &target)
{
    if (!isOpen())
        m_target = target;
}

bool PartialFile::open()
{
    if (isOpen())
        return true;
    removeLeftovers(m_target);
    for (int number = 0; number <= kMaxNumber; ++number) {
        const QString name = partialName(m_target, number);
        Creation creation = create(name);
        if (creation == NameTaken && removeIfLeftover(name))
            creation = create(name);
        if (creation != NameTaken)
            return creation == Created;
        // Only a name that is taken is a reason to try the next one: a folder that refuses a
        // new file would refuse it under every name.
    }
    return false;
}

PartialFile::Creation PartialFile::create(const QString &name)
{
    const int handle = createNew(name);
    if (handle < 0)
        return errno == EEXIST ? NameTaken : Failed;
    m_name = name;
    if (!m_file.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        closeHandle(handle);
        QFile::remove(name);
        return Failed;
    }
    // Until it is held, another transfer may take it for a leftover: then it is no longer ours.
    const Hold hold = holdAlone(handle);
    if (hold != Hold::Taken && isStillNamed(handle, name))
        return Created;
    discard();
    return NameTaken;
}

bool PartialFile::write(const QByteArray &data)
{
    return data.isEmpty() || (isOpen() && m_file.write(data) == data.size());
}

bool PartialFile::isIntact() const
{
    return isOpen() && isStillNamed(m_file.handle(), m_name);
}

bool PartialFile::commit()
{
    if (!isIntact()) {
        discard();
        return false;
    }
    releaseBeforeMovingOrRemoving(m_file);
    std::error_code error;
    std::filesystem::rename(m_name.toStdU16String(), m_target.toStdU16String(), error);
    if (error)
        QFile::remove(m_name);
    m_file.close();
    return !error;
}

void PartialFile::discard()
{
    if (!isIntact()) {
        m_file.close();
        return;
    }
    releaseBeforeMovingOrRemoving(m_file);
    QFile::remove(m_name); // Where it can, before the close, which ends the lock.
    m_file.close();
}
