/*
 * Finds where the suite is installed and where its application data lies, from the running
 * program's own folder, the registry and the program's version resource. findInstallRoot tries its
 * sources in a fixed order, and launcherPath and packagedAppDataPath build on its answer. An empty
 * string means that nothing was found. The data paths and the packaged-app check are kept for the
 * life of the process.
 */
#include "saferun/installinfo.h"

#include "saferun/launchpaths.h"
#include "saferun/library.h"
#include "saferun/registry.h"
#include "saferun/sessionuser.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <mutex>

namespace saferun {
namespace {

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora Office";
constexpr wchar_t kPackagedAppKey[] = L"Software\\Velmora\\Office\\6.0\\Common\\uwp";
constexpr wchar_t kLauncherName[] = L"tsulaunch.exe";

bool exists(const std::wstring &path)
{
    return !path.empty() && PathFileExistsW(path.c_str());
}

/// An installer may end a folder with a separator: "C:\\suite\\6.0\\".
std::wstring withoutTrailingSeparators(std::wstring folder)
{
    while (folder.ends_with(L'\\') || folder.ends_with(L'/'))
        folder.pop_back();
    return folder;
}

std::wstring exePath()
{
    wchar_t path[MAX_PATH] = {};
    // A path that was cut returns MAX_PATH and counts as none; on failure the zeroed buffer gives
    // an empty string too.
    return GetModuleFileNameW(nullptr, path, MAX_PATH) < MAX_PATH ? path : L"";
}

} // namespace

std::wstring registryInstallRoot(bool asSessionUser)
{
    return withoutTrailingSeparators(readRegString(kCommonKey, L"InstallRoot", asSessionUser));
}

std::wstring findInstallRoot(bool asSessionUser)
{
    // The program's own folder comes first, so a program that lies beside tsu.dll uses that folder
    // whatever the registry holds.
    std::wstring folder = exeDirectory();
    if (!folder.empty() && exists(folder + L"\\tsu.dll"))
        return folder;

    std::wstring registered = registryInstallRoot(asSessionUser);
    if (!exists(registered))
        registered =
            withoutTrailingSeparators(readRegString(kUninstallKey, L"LocationRoot", asSessionUser));
    if (exists(registered))
        return registered + L"\\suite6";

    if (fileNameOf(exePath()) != kLauncherName)
        return {};
    folder += L'\\' + getFileVersionString(exePath()) + L"\\suite6";
    return exists(folder) ? folder : L"";
}

std::wstring launcherPath()
{
    const std::wstring root = findInstallRoot(true);
    // The launcher is two folders up from the root: C:\suite\6.0\suite6 gives
    // C:\suite\tsulaunch.exe.
    return root.empty() ? L"" : folderOf(folderOf(root)) + L'\\' + kLauncherName;
}

std::wstring exeDirectory()
{
    return folderOf(exePath());
}

std::wstring appDataFolder(bool common)
{
    static std::mutex guard;
    static std::wstring folder;
    const std::lock_guard lock(guard);
    if (!folder.empty())
        return folder;

    if (isPackagedApp())
        folder = packagedAppDataPath(false);
    const Library library = loadSystemLibrary(L"SHFolder.dll");
    const auto getFolderPath =
        exportOf<decltype(SHGetFolderPathW)>(library.get(), "SHGetFolderPathW");
    wchar_t path[MAX_PATH] = {};
    if (getFolderPath
        && SUCCEEDED(getFolderPath(nullptr, common ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA, nullptr,
                                   0, path)))
        folder = path;
    return folder;
}

bool isPackagedApp()
{
    static const bool packaged = [] {
        // Looked up by name because Windows before 8 lacks the function. Given no buffer, it tells
        // a packaged process that the buffer is too small, and any other that it has no package.
        const auto getFamilyName = exportOf<LONG WINAPI(UINT *, LPWSTR)>(
            GetModuleHandleW(L"kernel32"), "GetCurrentPackageFamilyName");
        UINT length = 0;
        return getFamilyName && getFamilyName(&length, nullptr) == ERROR_INSUFFICIENT_BUFFER;
    }();
    return packaged;
}

std::wstring packagedAppDataPath(bool refresh)
{
    static std::mutex guard;
    static std::wstring path;
    const std::lock_guard lock(guard);
    if (path.empty())
        path = readRegString(kPackagedAppKey, L"Appdata", true);
    // A known path, cached or from the registry, spares loading the library. A refresh goes on to
    // ask the library and stores its answer.
    if (!path.empty() && !refresh)
        return path;

    // The function pointer is valid only while its library stays loaded, so both are static.
    static const Library library = loadLibrary(findInstallRoot(true), L"uwpimp.dll");
    static const auto appDataPath = exportOf<std::wstring(int)>(library.get(), "appDataPath");
    if (!appDataPath)
        return path;
    path = appDataPath(0);
    if (refresh)
        storeRegString(openCurrentUserHive(), kPackagedAppKey, L"Appdata", path);
    return path;
}

std::wstring getFileVersionString(const std::wstring &path)
{
    static const Library library = loadSystemLibrary(L"version.dll");
    static const auto getSize =
        exportOf<decltype(GetFileVersionInfoSizeW)>(library.get(), "GetFileVersionInfoSizeW");
    static const auto getInfo =
        exportOf<decltype(GetFileVersionInfoW)>(library.get(), "GetFileVersionInfoW");
    static const auto query = exportOf<decltype(VerQueryValueW)>(library.get(), "VerQueryValueW");
    if (!getSize || !getInfo || !query)
        return {};

    DWORD unused = 0;
    // A file without version data has size 0 here, which leaves the block empty.
    std::vector<BYTE> block(getSize(path.c_str(), &unused));
    void *value = nullptr;
    UINT size = 0;
    if (block.empty() || !getInfo(path.c_str(), 0, DWORD(block.size()), block.data())
        || !query(block.data(), L"\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO))
        return {};

    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    const auto dotted = [](DWORD pair) {
        return std::to_wstring(HIWORD(pair)) + L'.' + std::to_wstring(LOWORD(pair));
    };
    return dotted(fixed->dwFileVersionMS) + L'.' + dotted(fixed->dwFileVersionLS);
}

} // namespace saferun
