#include "core/services/partialfile.h"

#include <QFileInfo>

#include <filesystem>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kMaxNumber = 1000;

QString partialName(const QString &target, int number)
{
    return number == 0 ? target + ".fbltmp"
                       : QString("%1.%2.fbltmp").arg(target, QString::number(number));
}

#ifdef Q_OS_WIN

// Qt opens a file without delete sharing: while a transfer holds its partial file open, nobody can
// remove or replace it, and the transfer itself must close it before it moves or removes it. A file
// that can be removed is therefore nobody's.

bool holdAlone(QFile &)
{
    return true;
}

bool isStillNamed(const QFile &file)
{
    return QFileInfo::exists(file.fileName());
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

// The lock marks a partial file as live, to the transfers of this process and of any other. It
// belongs to the open file, so it ends with the process, however that ends.

bool holdAlone(int handle)
{
    return ::flock(handle, LOCK_EX | LOCK_NB) == 0;
}

bool holdAlone(QFile &file)
{
    return holdAlone(file.handle());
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

bool isStillNamed(const QFile &file)
{
    return isStillNamed(file.handle(), file.fileName());
}

bool removeIfLeftover(const QString &name)
{
    // Not followed, and never waited for: whatever else bears the name is left alone.
    const int handle =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    // Removed while locked, so that nobody can take it for a leftover of their own meanwhile.
    const bool removed = holdAlone(handle) && isStillNamed(handle, name) && QFile::remove(name);
    ::close(handle);
    return removed;
}

void releaseBeforeMovingOrRemoving(QFile &) {}

#endif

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
    for (int number = 0; number <= kMaxNumber; ++number) {
        const QString name = partialName(m_target, number);
        if (create(name) || (removeIfLeftover(name) && create(name)))
            return true;
        if (!QFileInfo::exists(name))
            return false; // Not there, and yet it cannot be created: the folder is the cause.
    }
    return false;
}

bool PartialFile::create(const QString &name)
{
    m_file.setFileName(name);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;
    // Until it is held, another transfer may take it for a leftover: then it is no longer ours.
    if (holdAlone(m_file) && isStillNamed(m_file))
        return true;
    m_file.close();
    return false;
}

bool PartialFile::write(const QByteArray &data)
{
    return data.isEmpty() || (isOpen() && m_file.write(data) == data.size());
}

bool PartialFile::isIntact() const
{
    return isOpen() && isStillNamed(m_file);
}

bool PartialFile::commit()
{
    if (!isIntact()) {
        discard();
        return false;
    }
    const QString name = m_file.fileName();
    releaseBeforeMovingOrRemoving(m_file);
    std::error_code error;
    std::filesystem::rename(name.toStdU16String(), m_target.toStdU16String(), error);
    if (error)
        QFile::remove(name);
    m_file.close();
    return !error;
}

void PartialFile::discard()
{
    if (!isIntact()) {
        m_file.close();
        return;
    }
    const QString name = m_file.fileName();
    releaseBeforeMovingOrRemoving(m_file);
    QFile::remove(name); // Where it can, before the close, which ends the lock.
    m_file.close();
}
