#pragma once

#include <string>

/// Where the suite is installed. What cannot be found is empty.
namespace saferun {

inline constexpr wchar_t kCommonKey[] = L"Software\\Velmora\\Office\\6.0\\Common";

/// The folder of the installed version, which holds "suite6".
std::wstring registryInstallRoot(bool asSessionUser);
/// The program folder, "suite6" itself.
std::wstring findInstallRoot(bool asSessionUser);
std::wstring launcherPath();
std::wstring exeDirectory();

/// The first answer is kept, whatever later calls ask for.
std::wstring appDataFolder(bool common);
bool isPackagedApp();
std::wstring packagedAppDataPath(bool refresh);

std::wstring getFileVersionString(const std::wstring &path);

} // namespace saferun
