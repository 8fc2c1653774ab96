/*
 * Locates library files on disk: the one this code runs from, and those of other modules and
 * plug-ins. A loaded module is asked for its own path first, with the plug-in's configured folder
 * as the fallback. The folder, name and version of the running module all derive from one path
 * lookup, so they are empty when it fails.
 */
#include "core/services/moduleidentity.h"

#include "core/services/cfileversioninfo.h"
#include "core/services/reporting.h"
#include "core/services/win32paths.h"

#include <windows.h>
#include <zeb/dirs.h>
#include <zeb/pluginconfig.h>

#include <QDir>

namespace {

/// Empty when the name fits neither buffer.
QString moduleFileName(HMODULE module)
{
    for (const DWORD capacity : {DWORD(MAX_PATH), DWORD(4 * MAX_PATH)}) {
        std::wstring name(capacity, L'\0');
        const DWORD length = GetModuleFileNameW(module, name.data(), capacity);
        // A cut name returns the full capacity, so 260 from the first buffer of 260 means a retry
        // with 1040.
        if (length > 0 && length < capacity)
            return fromWin32Path(name.substr(0, length));
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
    }
    return {};
}

} // namespace

QString GetModulePath(const QString &moduleName)
{
    if (HMODULE module = GetModuleHandleW(moduleName.toStdWString().c_str())) {
        QString path = moduleFileName(module);
        if (!path.isEmpty())
            return path;
        logInfo("kfabelmodulepath", QString("GetModulePath failed moduleName: %1").arg(moduleName));
    }
    return pluginLibraryPath(moduleName);
}

QString pluginLibraryPath(const QString &pluginName)
{
    // An empty folder would stand for the working directory, from which no code may be loaded.
    const QString folder = kpluginconfig::getPluginPath(pluginName, {});
    return folder.isEmpty() ? QString()
                            : QDir(folder).absoluteFilePath(zeb::getLibFileName(pluginName));
}

bool addonLibraryPath(const QString &pluginName, QString &path)
{
    const QString frameworks = QDir(zeb::dirs::frameworks({})).absolutePath();
    // Filled in even when the file is missing, so callers can use the path after a false result.
    path = QString("%1/addons/%2/").arg(frameworks, pluginName) + zeb::getLibFileName(pluginName);
    return QFileInfo::exists(path);
}

QString getModuleFilePath()
{
    // Its address lies within this module's image, so the lookup finds the library holding this
    // code and not the host executable. The reference count stays unchanged, so the handle needs
    // no release.
    static constexpr wchar_t kInsideThisModule = 0;
    HMODULE module = nullptr;
    const bool found = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                                              | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          &kInsideThisModule, &module);
    return found ? moduleFileName(module) : QString();
}

QString getModuleDirPath()
{
    const QString path = getModuleFilePath();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

QString getModuleName()
{
    const QFileInfo file(getModuleFilePath().toLower());
    // The suffix is what follows the last dot: "a.b.dll" becomes "a.b".
    const QString name = file.fileName().remove('.' + file.suffix());
    const QString prefix = zeb::getLibFilePrefix();
    return name.startsWith(prefix) ? name.mid(prefix.size()) : name;
}

QString getModuleVersion()
{
    // Read once, on the first call; an empty result is kept too.
    static const QString version = [] {
        const std::wstring path = getModuleFilePath().toStdWString();
        return path.empty() ? QString()
                            : fabel::base::CFileVersionInfo(path.c_str()).dottedVersion();
    }();
    return version;
}
