// A module handle is the dynamic loader's record of the library.

#include "win32/registry.h"
#include "win32/texts.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>

using namespace win32;
namespace fs = std::filesystem;

namespace {

constexpr wchar_t kSystemDirectory[] = L"\\Windows\\System32";

HMODULE moduleAt(const void *address)
{
    Dl_info info{};
    void *record = nullptr;
    return dladdr1(address, &info, &record, RTLD_DL_LINKMAP) ? static_cast<HMODULE>(record)
                                                             : nullptr;
}

HMODULE thisLibrary()
{
    return moduleAt(kSystemDirectory);
}

/// Empty for the executable.
const char *loadedName(HMODULE module)
{
    return module ? reinterpret_cast<link_map *>(module)->l_name : "";
}

} // namespace

HMODULE GetModuleHandleW(LPCWSTR name)
{
    const fs::path wanted = toUtf8(lowerCase(name));
    if (wanted.stem() == "kernel32")
        return thisLibrary();

    auto *record = reinterpret_cast<link_map *>(thisLibrary());
    while (record->l_prev)
        record = record->l_prev;
    for (; record; record = record->l_next) {
        const fs::path file = fs::path(record->l_name).filename();
        if (file == wanted || file == "lib" + wanted.stem().string() + ".so")
            return reinterpret_cast<HMODULE>(record);
    }
    return nullptr;
}

BOOL GetModuleHandleExW(DWORD /*flags*/, LPCWSTR address, HMODULE *module)
{
    *module = moduleAt(address);
    return *module != nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD capacity)
{
    const char *name = loadedName(module);
    std::error_code error;
    const fs::path file = fs::canonical(*name ? name : "/proc/self/exe", error);
    const DWORD length = copyOut(toWindowsPath(file.native()), path, capacity);
    if (length < capacity)
        return length;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return capacity;
}

HMODULE LoadLibraryW(LPCWSTR path)
{
    const fs::path file = toPosixPath(path);
    if (file.parent_path() != toPosixPath(kSystemDirectory))
        return static_cast<HMODULE>(dlopen(file.c_str(), RTLD_NOW));
    if (machineValue(L"System\\Libraries", fromUtf8(file.filename().native())) == L"false")
        return nullptr;
    return static_cast<HMODULE>(dlopen(loadedName(thisLibrary()), RTLD_NOW));
}

BOOL FreeLibrary(HMODULE module)
{
    return dlclose(module) == 0;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    // A library that came in as a dependency cannot be searched until it has been opened.
    void *library = module ? dlopen(loadedName(module), RTLD_NOW | RTLD_NOLOAD) : nullptr;
    if (!library)
        return nullptr;
    void *function = dlsym(library, name);
    dlclose(library);
    return reinterpret_cast<FARPROC>(function);
}

UINT GetSystemDirectoryW(LPWSTR path, UINT capacity)
{
    return copyOut(kSystemDirectory, path, capacity);
}
