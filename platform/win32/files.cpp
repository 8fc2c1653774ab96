// Files and their paths.

#include "win32/handle.h"
#include "win32/texts.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace win32;
namespace fs = std::filesystem;

namespace {

// Derives from Object so that `CloseHandle` can delete it, which also closes the stream.
struct File : Object
{
    std::ifstream stream;
};

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// True for "C:plan.txt" as well as "C:\plan.txt", so a drive alone doesn't make a path absolute.
bool hasDrive(std::wstring_view path)
{
    return path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0]);
}

bool isDeviceNamespace(std::wstring_view path)
{
    return path.starts_with(LR"(\\.\)") || path.starts_with(LR"(\\?\)");
}

/// The name of the device that the path names, as written, or nothing: Windows takes a device's
/// name for the device in any folder and with any extension.
std::wstring deviceName(std::wstring_view path)
{
    // Behind this prefix anything counts as a device, with no look at the list of names below.
    if (path.starts_with(LR"(\\.\)"))
        return std::wstring(path.substr(4));
    // After a drive the colon separates too, so "C:nul" gives "nul".
    const size_t start = path.find_last_of(hasDrive(path) ? L"\\/:" : L"\\/");
    std::wstring name(path.substr(start == path.npos ? 0 : start + 1));
    // "nul.txt" becomes "nul". The minimum is needed because `erase` throws when it is given
    // `npos`.
    name.erase(std::min(name.find_first_of(L".:"), name.size()));
    // Covers "nul .txt", where a space is left once the extension is gone.
    while (name.ends_with(L' '))
        name.pop_back();
    const std::wstring lower = lowerCase(name);
    // "com1" to "com9" are devices; "com0" and "com10" are ordinary names.
    const bool numbered = lower.size() == 4
                          && (lower.starts_with(L"com") || lower.starts_with(L"lpt"))
                          && lower[3] >= L'1' && lower[3] <= L'9';
    const bool device = numbered || lower == L"con" || lower == L"prn" || lower == L"aux"
                        || lower == L"nul" || lower == L"conin$" || lower == L"conout$";
    return device ? name : L"";
}

/// The file that a path names, with each existing name in the case that it has on the disk, and
/// the path with separators as Windows writes them, its names as the caller wrote them.
struct Resolved
{
    fs::path posix;
    std::wstring windows;
    bool exists = true;
};

// Walks the path name by name and builds both forms side by side. With "/data/report.txt" on the
// disk, "C:\Data\REPORT.TXT" gives exactly that as `posix`, while `windows` keeps the caller's
// letters.
Resolved resolve(std::wstring_view path)
{
    Resolved resolved;
    std::error_code error;
    const fs::path current = fs::current_path(error);
    size_t at = 0;
    if (hasDrive(path)) {
        // The drive appears only in the Windows form; on the disk every drive is the same root.
        resolved.windows = path.substr(0, 2);
        at = 2;
    }
    // "C:\a" starts at the root, but "C:a" and "a" start in the current folder.
    resolved.posix = at < path.size() && isSeparator(path[at]) ? fs::path("/") : current;

    while (at < path.size()) {
        if (isSeparator(path[at])) {
            resolved.windows += L'\\';
            ++at;
            continue;
        }
        size_t end = at;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        const std::wstring written(path.substr(at, end - at));
        std::wstring name = written;
        at = end;
        // The exact name is tried first, and the folder is listed only when that fails.
        // `symlink_status` doesn't follow links, so a dangling link counts as present. After the
        // first missing name the rest are added as written, which lets a caller name a file that
        // is yet to be created.
        if (resolved.exists && name != L"." && name != L".."
            && !fs::exists(fs::symlink_status(resolved.posix / toUtf8(name), error))) {
            const std::wstring wanted = lowerCase(name);
            bool found = false;
            // A folder that can't be opened yields no entries, so the name counts as missing. If
            // several names differ only in case, the first one listed wins.
            for (const auto &entry : fs::directory_iterator(resolved.posix, error)) {
                const std::wstring candidate = fromUtf8(entry.path().filename().native());
                if (lowerCase(candidate) == wanted) {
                    name = candidate;
                    found = true;
                    break;
                }
            }
            resolved.exists = found;
        }
        // A backslash in a name would turn into a separator, and the answer name another file.
        resolved.exists = resolved.exists && name.find(L'\\') == name.npos;
        resolved.windows += written;
        resolved.posix /= toUtf8(name);
    }
    // The loop doesn't look up "." and "..", so the finished path is checked once more.
    resolved.exists = resolved.exists && fs::exists(fs::symlink_status(resolved.posix, error));
    return resolved;
}

} // namespace

// Folds "." and ".." by text alone, and gives a path whether or not the file exists.
std::string win32::toPosixPath(std::wstring_view path)
{
    return resolve(path).posix.lexically_normal().native();
}

// Only opens for reading; the arguments for access, sharing and creation are ignored. Folders and
// devices other than "nul" give INVALID_HANDLE_VALUE, and the File is then freed here.
HANDLE CreateFileW(LPCWSTR path, DWORD, DWORD, void *, DWORD, DWORD, HANDLE)
{
    std::error_code error;
    auto file = std::make_unique<File>();
    const std::wstring device = lowerCase(deviceName(path));
    const std::string posix = toPosixPath(path);
    if (device == L"nul")
        file->stream.open("/dev/null", std::ios::binary);
    else if (device.empty() && !isDeviceNamespace(path) && fs::is_regular_file(posix, error))
        file->stream.open(posix, std::ios::binary);
    return file->stream.is_open() ? toHandle(file.release()) : INVALID_HANDLE_VALUE;
}

BOOL ReadFile(HANDLE file, void *buffer, DWORD capacity, DWORD *count, void * /*overlapped*/)
{
    File *open = fromHandle<File>(file);
    if (!open)
        return FALSE;
    *count = DWORD(open->stream.read(static_cast<char *>(buffer), capacity).gcount());
    // Reaching the end sets other flags than `bad`, so a short or empty read still succeeds and
    // the count tells how much came.
    return !open->stream.bad();
}

DWORD GetLongPathNameW(LPCWSTR path, LPWSTR longPath, DWORD capacity)
{
    // Nothing is expanded: the caller's own names come back with backslashes, provided that the
    // file exists and no device is meant.
    const Resolved resolved = resolve(path);
    if (!resolved.exists || !deviceName(path).empty() || isDeviceNamespace(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return copyOut(resolved.windows, longPath, capacity);
}

// There are three cases: a device path stays as it is, a device name gets the device prefix, and
// all else is made absolute and folded without asking whether it exists.
DWORD GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR fullPath, LPWSTR *filePart)
{
    std::wstring text = path;
    std::ranges::replace(text, L'/', L'\\');
    std::wstring full;
    if (isDeviceNamespace(text)) {
        full = text;
    } else if (const std::wstring device = deviceName(text); !device.empty()) {
        full = LR"(\\.\)" + device;
    } else {
        std::error_code error;
        const std::wstring current = toWindowsPath(fs::current_path(error).native());
        // A network path keeps its host and share, which no ".." leaves.
        std::wstring drive = hasDrive(text) ? text.substr(0, 2) : L"";
        if (text.starts_with(LR"(\\)")) {
            // For "\\host\share\a\..\..\b" the fixed part is "\\host\share" and the result
            // "\\host\share\b". Without a second name or a further separator, the whole text is
            // fixed.
            const size_t host = text.find(L'\\', 2);
            const size_t share = host == text.npos ? text.npos : text.find(L'\\', host + 1);
            drive = text.substr(0, share);
        }
        std::wstring rest = text.substr(drive.size());
        // Only a path without a leading backslash continues from the current folder. What follows
        // a network share is empty or starts with one.
        if (!rest.starts_with(L'\\') && !text.starts_with(LR"(\\)"))
            rest = current + L'\\' + rest;

        std::vector<std::wstring> names;
        for (size_t at = 0; at < rest.size();) {
            const size_t end = std::min(rest.find(L'\\', at), rest.size());
            const std::wstring name = rest.substr(at, end - at);
            // A ".." with nothing left to remove is dropped, so the path can't climb above its
            // root.
            if (name == L".." && !names.empty())
                names.pop_back();
            else if (!name.empty() && name != L"." && name != L"..")
                names.push_back(name);
            at = end + 1;
        }
        // Windows ignores dots and spaces at the end of a file name: "notes.txt. " becomes
        // "notes.txt". Folders before it keep theirs.
        if (!names.empty()) {
            std::wstring &last = names.back();
            while (last.ends_with(L'.') || last.ends_with(L' '))
                last.pop_back();
        }
        full = drive;
        for (const std::wstring &name : names)
            full += L'\\' + name;
        // "C:\a\.." leaves no names and must become "C:\", as a bare "C:" would mean the drive's
        // current folder. A closing backslash in the input is kept as well.
        if ((names.empty() && !text.starts_with(LR"(\\)")) || rest.ends_with(L'\\'))
            full += L'\\';
    }
    const DWORD length = copyOut(full, fullPath, capacity);
    // The pointer leads into the caller's buffer, so it is set only when the text fits. It is null
    // when the path ends in a backslash.
    if (filePart && length < capacity) {
        const size_t name = full.find_last_of(L'\\') + 1;
        *filePart = name < full.size() ? fullPath + name : nullptr;
    }
    return length;
}

// Works on a copy and writes only at the end, so both arguments may be the same buffer.
BOOL PathCanonicalizeW(LPWSTR canonical, LPCWSTR path)
{
    // Separated names, with the empty ones of doubled separators, which Windows keeps.
    const std::wstring text = path;
    std::vector<std::wstring> names;
    for (size_t at = 0;;) {
        const size_t end = std::min(text.find(L'\\', at), text.size());
        const std::wstring name = text.substr(at, end - at);
        // The root is a drive or the empty name before a leading backslash. It can't be removed,
        // so "C:\..\a" gives "C:\a".
        const bool isRoot = names.size() == 1 && (names[0].empty() || hasDrive(names[0]));
        if (name == L"..") {
            if (!names.empty() && !isRoot)
                names.pop_back();
        } else if (name != L"." || names.empty()) {
            // A "." is dropped except at the very start, where it leaves an empty name: ".\a"
            // becomes "\a".
            names.push_back(name == L"." ? L"" : name);
        }
        // Tested after the name is stored, so a closing backslash adds one last empty name and
        // survives the joining below.
        if (end == text.size())
            break;
        at = end + 1;
    }
    std::wstring result;
    for (size_t i = 0; i < names.size(); ++i)
        result += (i == 0 ? L"" : L"\\") + names[i];
    if (result.empty() || (result.size() == 2 && hasDrive(result)))
        result += L'\\';
    return copyOut(result, canonical, MAX_PATH) < MAX_PATH;
}

// Follows links, so a dangling one doesn't exist here, unlike in `resolve`.
BOOL PathFileExistsW(LPCWSTR path)
{
    std::error_code error;
    return fs::exists(toPosixPath(path), error);
}

BOOL PathIsDirectoryW(LPCWSTR path)
{
    std::error_code error;
    return fs::is_directory(toPosixPath(path), error);
}

BOOL PathIsRelativeW(LPCWSTR path)
{
    // A null path counts as relative. The first character is tested before the second, so an empty
    // path isn't read past its end.
    return !path || !(path[0] == L'\\' || (path[0] && path[1] == L':'));
}

BOOL PathIsPrefixW(LPCWSTR prefix, LPCWSTR path)
{
    const std::wstring folder = lowerCase(prefix);
    const std::wstring whole = lowerCase(path);
    // "C:\Data" is a prefix of "C:\Data\a" but not of "C:\Database". A prefix that ends in a
    // backslash already ends at a boundary.
    return !folder.empty() && whole.starts_with(folder)
           && (whole.size() == folder.size() || whole[folder.size()] == L'\\'
               || folder.ends_with(L'\\'));
}

LPWSTR PathFindExtensionW(LPCWSTR path)
{
    const std::wstring_view text = path;
    // A separator or space after the last dot means no extension, as in "a.b\c". The result then
    // points at the terminator, never to null.
    const size_t last = text.find_last_of(L"./\\ ");
    return const_cast<LPWSTR>(path
                              + (last != text.npos && text[last] == L'.' ? last : text.size()));
}

BOOL PathUnquoteSpacesW(LPWSTR path)
{
    const std::wstring text = path;
    // A lone quotation mark is both first and last character, so the length has to be tested too.
    if (text.size() < 2 || text.front() != L'"' || text.back() != L'"')
        return FALSE;
    copyOut(text.substr(1, text.size() - 2), path, DWORD(text.size()));
    return TRUE;
}

struct ITEMIDLIST
{
    std::wstring path;
};

// An empty path gives the desktop's list; any other must exist, or the result is null. `ILFree`
// takes either.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path)
{
    return !*path || PathFileExistsW(path) ? new ITEMIDLIST{path} : nullptr;
}

void ILFree(PIDLIST_ABSOLUTE list)
{
    delete list;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path)
{
    return list && !list->path.empty() && copyOut(list->path, path, MAX_PATH) < MAX_PATH;
}

HRESULT SHGetFolderPathW(HWND /*owner*/, int folder, HANDLE /*token*/, DWORD /*flags*/, LPWSTR path)
{
    // Any folder other than CSIDL_APPDATA is answered with "programdata".
    const std::string found = profilePath(folder == CSIDL_APPDATA ? "appdata" : "programdata");
    return !found.empty() && copyOut(toWindowsPath(found), path, MAX_PATH) < MAX_PATH ? S_OK
                                                                                      : E_FAIL;
}
