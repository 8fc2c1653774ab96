/*
 * Replaces `getaddrinfo` for the whole process: a lookup of a slow name sleeps on one condition
 * variable and then fails, while other names go on to the next definition in the search order. The
 * counters and the release flag share one mutex. A release is permanent, so slow lookups that come
 * later fail without a wait.
 */
#include "tests/support/slowresolver.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include <dlfcn.h>
#include <netdb.h>

namespace {

constexpr std::chrono::seconds kLongestHold(30);

/// Never destroyed: a lookup may still wait on it while the program exits.
struct Held
{
    std::mutex mutex;
    std::condition_variable released;
    bool isReleased = false;
    int waiting = 0;
    int ended = 0;
};

Held &held()
{
    static Held *const held = new Held;
    return *held;
}

bool isSlowName(const char *node)
{
    constexpr std::string_view kSuffix = ".slow.test";
    const std::string_view name = node ? node : "";
    // Strictly longer than the suffix: "a.slow.test" is held, while ".slow.test" alone and a null
    // node are passed on.
    return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
}

} // namespace

int heldLookups()
{
    const std::lock_guard lock(held().mutex);
    return held().waiting;
}

int endedLookups()
{
    const std::lock_guard lock(held().mutex);
    return held().ended;
}

void releaseSlowNames()
{
    {
        const std::lock_guard lock(held().mutex);
        held().isReleased = true;
    }
    held().released.notify_all();
}

// Found before the C library's, since this library comes first among the program's.
extern "C" __attribute__((visibility("default"))) int
getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    if (isSlowName(node)) {
        std::unique_lock lock(held().mutex);
        ++held().waiting;
        // The wait gives up the mutex, so that the counters can be read and `releaseSlowNames` can
        // set the flag meanwhile.
        held().released.wait_for(lock, kLongestHold, [] { return held().isReleased; });
        --held().waiting;
        ++held().ended;
        return EAI_NONAME;
    }
    using GetAddrInfo = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const auto next = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}
