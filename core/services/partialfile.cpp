#include "core/services/partialfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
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
/// The disk starts writing a large file while it still arrives, so that the sync before the rename
/// has little left to wait for.
constexpr qint64 kWriteBehind = 8 << 20;

/// Of a name in a folder: in bytes here, in UTF-16 units on Windows.
constexpr int kMaxNameLength = 255;

int nameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return int(name.size());
#else
    return int(QFile::encodeName(name).size());
#endif
}

/// The name of a partial file of the file named `targetName`, in the same folder. Where the whole
/// name and the suffix would be too long for a name, it keeps as much of the name as leaves room,
/// in whole characters.
QString partialFileName(const QString &targetName, int number)
{
    const QString suffix = number == 0 ? QString(".fbltmp") : QString(".%1.fbltmp").arg(number);
    const int room = kMaxNameLength - nameLength(suffix);
    int kept = 0;
    for (int length = 0; kept < targetName.size();) {
        const int units = targetName.at(kept).isHighSurrogate() ? 2 : 1;
        length += nameLength(targetName.mid(kept, units));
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

void writeBack(int, qint64, qint64) {}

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

bool syncContent(int handle)
{
    return _commit(handle) == 0;
}

/// Windows writes a moved name through with the move itself.
void syncFolderOf(const QString &) {}

void takePermissionsOf(int, const QString &) {}

/// 0, or the errno of the failure; EEXIST when something bears the name.
int moveWithoutReplacing(const QString &from, const QString &to)
{
    return _wrename(reinterpret_cast<const wchar_t *>(from.utf16()),
                    reinterpret_cast<const wchar_t *>(to.utf16()))
                   == 0
               ? 0
               : errno;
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

/// Starts writing the range to the disk, without waiting for it.
void writeBack(int handle, qint64 offset, qint64 length)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(handle, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(handle)
    Q_UNUSED(offset)
    Q_UNUSED(length)
#endif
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

bool syncContent(int handle)
{
    return ::fsync(handle) == 0;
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

/// Those of the file that it replaces, which may be another's to read.
void takePermissionsOf(int handle, const QString &replaced)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(replaced).constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::fchmod(handle, info.st_mode & 07777);
}

int moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(),
                    RENAME_NOREPLACE)
        == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse in the move itself: a new link fails where a name exists.
    if (::link(source.constData(), destination.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

#endif

/// The file that a chain of symbolic links ends in, or the path itself.
QString resolvedLinks(const QString &path)
{
    constexpr int kMaxLinks = 40;
    QString resolved = path;
    for (int step = 0; step < kMaxLinks && QFileInfo(resolved).isSymLink(); ++step)
        resolved = QFileInfo(resolved).symLinkTarget();
    return resolved;
}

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
        const QString name = partialFileName(info.fileName(), number);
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
    if (!isOpen()) {
        m_target = target;
        m_destination = target;
    }
}

bool PartialFile::open()
{
    if (isOpen())
        return true;
    m_destination = resolvedLinks(m_target);
    removeLeftovers(m_destination);
    for (int number = 0; number <= kMaxNumber; ++number) {
        const QString name = partialPath(m_destination, number);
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
    m_written = 0;
    m_writtenBack = 0;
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
    if (data.isEmpty())
        return true;
    if (!isOpen() || m_file.write(data) != data.size())
        return false;
    m_written += data.size();
    if (m_written - m_writtenBack >= kWriteBehind) {
        writeBack(m_file.handle(), m_writtenBack, m_written - m_writtenBack);
        m_writtenBack = m_written;
    }
    return true;
}

bool PartialFile::isIntact() const
{
    return isOpen() && isStillNamed(m_file.handle(), m_name);
}

bool PartialFile::isReadyToMove()
{
    if (!isIntact() || !syncContent(m_file.handle())) {
        discard();
        return false;
    }
    return true;
}

bool PartialFile::commit()
{
    if (!isReadyToMove())
        return false;
    takePermissionsOf(m_file.handle(), m_destination);
    releaseBeforeMovingOrRemoving(m_file);
    std::error_code error;
    std::filesystem::rename(m_name.toStdU16String(), m_destination.toStdU16String(), error);
    if (error)
        QFile::remove(m_name);
    else
        syncFolderOf(m_destination);
    m_file.close();
    return !error;
}

PartialFile::Placement PartialFile::commitAsNew(const QString &name)
{
    if (!isReadyToMove())
        return Placement::Failed;
    releaseBeforeMovingOrRemoving(m_file);
    const int error = moveWithoutReplacing(m_name, name);
    if (error == EEXIST && m_file.isOpen())
        return Placement::NameTaken;
    if (error != 0) {
        QFile::remove(m_name);
    } else {
        m_target = name;
        m_destination = name;
        syncFolderOf(name);
    }
    m_file.close();
    return error == 0 ? Placement::Placed : Placement::Failed;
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
