#pragma once

#include <windows.h>

namespace win32 {

/// What a HANDLE points to. `CloseHandle` deletes it.
struct Object
{
    virtual ~Object() = default;
};

inline HANDLE toHandle(Object *object)
{
    return object;
}

/// Null for a handle of another kind.
template<class Kind>
Kind *fromHandle(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? nullptr
                                          : dynamic_cast<Kind *>(static_cast<Object *>(handle));
}

} // namespace win32
