#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace saferun {

/// Null when the module, or its export, is missing.
template<class Signature>
Signature *exportOf(HMODULE module, const char *name)
{
    const FARPROC address = module ? GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Signature *>(reinterpret_cast<void (*)()>(address));
}

struct LibraryRelease
{
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryRelease>;

/// Loads nothing for an empty folder, which would stand for the root of the drive.
Library loadLibrary(const std::wstring &folder, const wchar_t *fileName);
Library loadSystemLibrary(const wchar_t *fileName);

} // namespace saferun
