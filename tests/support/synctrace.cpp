/*
 * Puts its own sync, rename and link functions in front of the C library's; each calls the next
 * definition and records an event if that succeeds. A `SyncTrace` switches the recording on and
 * off through globals of the process. A new one therefore clears what an earlier one has recorded,
 * and only one should live at a time.
 */
#include "tests/support/synctrace.h"

#include <QFile>
#include <QMutex>

#include <atomic>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> tracing = false;
QMutex lock;
QStringList recorded;

void record(const QString &event)
{
    if (!tracing)
        return;
    const QMutexLocker locker(&lock);
    recorded << event;
}

QString pathOf(int handle)
{
    const std::string link = "/proc/self/fd/" + std::to_string(handle);
    std::string path(4096, '\0');
    // `readlink` writes no terminator and returns the length, to which the path is then cut.
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    return length < 0 ? QString() : QFile::decodeName(QByteArray(path.data(), int(length)));
}

template<class Function>
Function next(const char *name)
{
    // RTLD_NEXT looks past this library; a plain call by name would find the replacement again and
    // recurse.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

SyncTrace::SyncTrace()
{
    const QMutexLocker locker(&lock);
    recorded.clear();
    tracing = true;
}

SyncTrace::~SyncTrace()
{
    tracing = false;
}

QStringList SyncTrace::events() const
{
    const QMutexLocker locker(&lock);
    return recorded;
}

// Found before the C library's, since this library comes first among the program's.
extern "C" {

__attribute__((visibility("default"))) int fsync(int handle)
{
    static const auto real = next<int (*)(int)>("fsync");
    // Recording follows success only, so nothing here touches the errno of a failed call before
    // the caller reads it.
    const int result = real(handle);
    if (result == 0)
        record("sync " + pathOf(handle));
    return result;
}

__attribute__((visibility("default"))) int fdatasync(int handle)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    const int result = real(handle);
    if (result == 0)
        record("sync " + pathOf(handle));
    return result;
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    const int result = real(from, to);
    // Both names go into one `arg` call, which substitutes in a single pass, so a "%2" within the
    // first name stays as it is.
    if (result == 0)
        record(QString("rename %1 %2").arg(QFile::decodeName(from), QFile::decodeName(to)));
    return result;
}

__attribute__((visibility("default"))) int renameat2(int fromFolder, const char *from, int toFolder,
                                                     const char *to, unsigned int flags)
{
    static const auto real =
        next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    // With RENAME_NOREPLACE the call fails if the target exists, so a success is a "move". Paths
    // are recorded as given, without the folder handles that relative ones refer to.
    if (result == 0)
        record(QString(flags & RENAME_NOREPLACE ? "move %1 %2" : "rename %1 %2")
                   .arg(QFile::decodeName(from), QFile::decodeName(to)));
    return result;
}

__attribute__((visibility("default"))) int link(const char *from, const char *to)
{
    static const auto real = next<int (*)(const char *, const char *)>("link");
    const int result = real(from, to);
    if (result == 0)
        record(QString("link %1 %2").arg(QFile::decodeName(from), QFile::decodeName(to)));
    return result;
}
}
