/*
 * Wraps Windows handles so that they are closed when their owner goes away.
 */
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace saferun {

struct HandleRelease
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleRelease>;

/// Null for either way in which Windows says "no handle".
inline Handle adopt(HANDLE handle)
{
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

inline Handle openForReading(const std::wstring &path)
{
    // Sharing all three kinds of access lets a file open that others still hold for writing or
    // deletion.
    return adopt(CreateFileW(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

} // namespace saferun
