#include "saferun/launchpaths.h"

#include "saferun/handles.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwctype>

namespace saferun {
namespace {

std::wstring expandVariables(const std::wstring &text)
{
    const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    std::wstring expanded(size, L'\0');
    if (size == 0 || ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size) > size)
        return {};
    return expanded.c_str();
}

std::wstring longFormOf(const std::wstring &path)
{
    constexpr DWORD kCapacity = 512;
    wchar_t longForm[kCapacity] = {};
    const DWORD length = GetLongPathNameW(path.c_str(), longForm, kCapacity);
    return length < kCapacity ? std::wstring(longForm, length) : L"";
}

/// Windows drops these when it opens the file: "run.bat." is "run.bat".
bool hasIgnoredEnding(const std::wstring &path)
{
    return path.ends_with(L'.') || path.ends_with(L' ');
}

/// A network path, or one in a device's namespace, which may name a network path too. Windows
/// asks the host for a file on a share, and offers it the user's credentials, so even a look at
/// the file gives them away.
bool namesAnotherHost(std::wstring_view path)
{
    return path.starts_with(L"\\\\") || path.starts_with(L"\\??\\");
}

} // namespace

bool equalsIgnoringCase(std::wstring_view first, std::wstring_view second)
{
    return std::ranges::equal(
        first, second, [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

bool isOneOf(std::wstring_view text, std::initializer_list<std::wstring_view> candidates)
{
    return std::ranges::any_of(candidates, [text](std::wstring_view candidate) {
        return equalsIgnoringCase(text, candidate);
    });
}

std::wstring normalizeLaunchPath(const std::wstring &path)
{
    // Quotes and slashes go first: either would hide a ".." from the canonical form.
    std::wstring plain = expandVariables(path);
    std::erase(plain, L'"');
    std::ranges::replace(plain, L'/', L'\\');

    // The canonical form is written into a buffer of a fixed size, which a longer path overruns.
    wchar_t canonical[MAX_PATH] = {};
    if (plain.empty() || plain.size() >= MAX_PATH || hasIgnoredEnding(plain)
        || namesAnotherHost(plain) || !PathCanonicalizeW(canonical, plain.c_str())
        || namesAnotherHost(canonical))
        return {};
    std::wstring longForm = longFormOf(canonical);
    return hasIgnoredEnding(longForm) ? L"" : longForm;
}

std::wstring fileNameOf(const std::wstring &path)
{
    return path.substr(path.find_last_of(L"\\/") + 1);
}

std::wstring folderOf(const std::wstring &path)
{
    const size_t separator = path.find_last_of(L"\\/");
    return separator == path.npos ? L"" : path.substr(0, separator);
}

std::wstring extensionOf(std::wstring path)
{
    PathUnquoteSpacesW(path.data());
    return PathFindExtensionW(path.c_str());
}

bool hasExeExtension(const std::wstring &path)
{
    return equalsIgnoringCase(extensionOf(path), L".exe");
}

bool isAbsolutePath(const std::wstring &path)
{
    // Windows completes a path on a drive ("C:plan.txt") or from a root ("\\docs") with the current
    // folder, and takes a device's name anywhere ("C:\\docs\\nul.txt") for the device.
    std::wstring full(path.size() + MAX_PATH, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    return !PathIsRelativeW(path.c_str()) && length < full.size() && full.c_str() == path;
}

bool isLocalFileName(const std::wstring &path)
{
    // The device namespace, and a file's named streams ("tool.exe:notes.txt").
    return !path.starts_with(L"\\\\.\\") && !path.starts_with(L"\\\\?\\")
           && path.find(L':', 2) == path.npos;
}

bool canOpenForReading(const std::wstring &path)
{
    return openForReading(path) != nullptr;
}

bool isReadableLocalFile(const std::wstring &path)
{
    return isAbsolutePath(path) && isLocalFileName(path) && canOpenForReading(path);
}

bool isUnder(const std::wstring &path, const std::wstring &root, const wchar_t *subFolder)
{
    const std::wstring folder = root.empty() ? L"" : longFormOf(root + subFolder);
    return !folder.empty() && PathIsPrefixW(folder.c_str(), longFormOf(path).c_str());
}

} // namespace saferun
