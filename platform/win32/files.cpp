// Files and their paths.

#include "win32/handle.h"
#include "win32/texts.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace win32;
namespace fs = std::filesystem;

namespace {

struct File : Object
{
    std::ifstream stream;
};

} // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD, DWORD, void *, DWORD, DWORD, HANDLE)
{
    std::error_code error;
    auto file = std::make_unique<File>();
    if (fs::is_regular_file(toPosixPath(path), error))
        file->stream.open(toPosixPath(path), std::ios::binary);
    return file->stream.is_open() ? toHandle(file.release()) : INVALID_HANDLE_VALUE;
}

BOOL ReadFile(HANDLE file, void *buffer, DWORD capacity, DWORD *count, void * /*overlapped*/)
{
    File *open = fromHandle<File>(file);
    if (!open)
        return FALSE;
    *count = DWORD(open->stream.read(static_cast<char *>(buffer), capacity).gcount());
    return !open->stream.bad();
}

DWORD GetLongPathNameW(LPCWSTR path, LPWSTR longPath, DWORD capacity)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(toPosixPath(path), error);
    // A backslash in a name would turn into a separator, and the answer name another file.
    if (error || resolved.native().find('\\') != std::string::npos)
        return 0;
    return copyOut(PathIsRelativeW(path) ? path : toWindowsPath(resolved.native()), longPath,
                   capacity);
}

BOOL PathCanonicalizeW(LPWSTR canonical, LPCWSTR path)
{
    const fs::path normal = fs::path(toPosixPath(path)).lexically_normal();
    return copyOut(toWindowsPath(normal.native()), canonical, MAX_PATH) < MAX_PATH;
}

BOOL PathFileExistsW(LPCWSTR path)
{
    std::error_code error;
    return fs::exists(toPosixPath(path), error);
}

BOOL PathIsRelativeW(LPCWSTR path)
{
    return path[0] != L'\\' && path[0] != L'/';
}

BOOL PathIsPrefixW(LPCWSTR prefix, LPCWSTR path)
{
    const fs::path folder = toPosixPath(prefix);
    const fs::path whole = toPosixPath(path);
    return !folder.empty()
           && std::mismatch(folder.begin(), folder.end(), whole.begin(), whole.end()).first
                  == folder.end();
}

LPWSTR PathFindExtensionW(LPCWSTR path)
{
    const std::wstring_view text = path;
    const size_t last = text.find_last_of(L"./\\ ");
    return const_cast<LPWSTR>(path
                              + (last != text.npos && text[last] == L'.' ? last : text.size()));
}

BOOL PathUnquoteSpacesW(LPWSTR path)
{
    const std::wstring text = path;
    if (text.size() < 2 || text.front() != L'"' || text.back() != L'"')
        return FALSE;
    copyOut(text.substr(1, text.size() - 2), path, DWORD(text.size()));
    return TRUE;
}

HRESULT SHGetFolderPathW(HWND /*owner*/, int folder, HANDLE /*token*/, DWORD /*flags*/, LPWSTR path)
{
    const std::string found = profilePath(folder == CSIDL_APPDATA ? "appdata" : "programdata");
    return !found.empty() && copyOut(toWindowsPath(found), path, MAX_PATH) < MAX_PATH ? S_OK
                                                                                      : E_FAIL;
}
