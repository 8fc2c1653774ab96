#include "tests/support/flockfailure.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<int> failure = 0;

bool isPartialFile(int handle)
{
    const std::string link = "/proc/self/fd/" + std::to_string(handle);
    std::string path(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    constexpr std::string_view kSuffix = ".fbltmp";
    return length >= ssize_t(kSuffix.size())
           && std::string_view(path.data(), length).substr(length - kSuffix.size()) == kSuffix;
}

} // namespace

void failFlockOnPartialFiles(int error)
{
    failure = error;
}

// Found before the C library's, since this library comes first among the program's.
extern "C" __attribute__((visibility("default"))) int flock(int handle, int operation)
{
    if (const int error = failure; error != 0 && isPartialFile(handle)) {
        errno = error;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return next(handle, operation);
}
