#include "saferun/guardedlaunch.h"

#include "saferun/launchpaths.h"
#include "saferun/launchscenario.h"
#include "saferun/library.h"
#include "saferun/refusal.h"
#include "saferun/targetchecks.h"

#include <shlobj.h>
#include <shlwapi.h>

using namespace saferun;

namespace {

/// The interface of the sandbox library, when the process runs under it.
struct ISandboxManager
{
    virtual void setFileAccessAllowed(bool allowed) = 0;
    virtual void setRegistryAccessAllowed(bool allowed) = 0;
    virtual void setLaunchAllowed(bool allowed) = 0;

protected:
    ~ISandboxManager() = default;
};

class SandboxLaunchScope
{
public:
    SandboxLaunchScope() { allowLaunch(true); }
    ~SandboxLaunchScope() { allowLaunch(false); }
    SandboxLaunchScope(const SandboxLaunchScope &) = delete;
    SandboxLaunchScope &operator=(const SandboxLaunchScope &) = delete;

private:
    static void allowLaunch(bool allowed)
    {
        static ISandboxManager *const manager = [] {
            const auto get = exportOf<ISandboxManager *()>(GetModuleHandleW(L"ksandbox.dll"),
                                                           "GetSandboxManager");
            return get ? get() : nullptr;
        }();
        if (manager)
            manager->setLaunchAllowed(allowed);
    }
};

/// Windows takes an item-ID list in place of the file only when this bit is set.
bool namesItsTargetByList(const SHELLEXECUTEINFOW &request)
{
    return (request.fMask & SEE_MASK_IDLIST) && request.lpIDList;
}

/// The file that the shell would run for the request, as it names it, or nothing when its list
/// names no file or another one than its file.
std::wstring namedFile(const SHELLEXECUTEINFOW &request)
{
    const std::wstring file = request.lpFile ? request.lpFile : L"";
    if (!namesItsTargetByList(request))
        return file;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(static_cast<PCIDLIST_ABSOLUTE>(request.lpIDList), path))
        return {};
    const std::wstring listed = normalizeLaunchPath(path);
    return file.empty() || equalsIgnoringCase(normalizeLaunchPath(file), listed) ? path : L"";
}

/// A class other than the file's own extension makes the shell pick another handler for it, and
/// a class key is never the extension's own.
bool keepsTheFilesOwnHandler(const SHELLEXECUTEINFOW &request, const std::wstring &target)
{
    constexpr ULONG kClassKeyBit = SEE_MASK_CLASSKEY & ~SEE_MASK_CLASSNAME;
    if (request.fMask & kClassKeyBit)
        return false;
    return !(request.fMask & SEE_MASK_CLASSNAME)
           || (request.lpClass && equalsIgnoringCase(request.lpClass, extensionOf(target)));
}

/// Notes why the checks refuse, and answers no target.
std::wstring refused(const char *why)
{
    refuse(why);
    return {};
}

/// The target's normalised path, or nothing when it is refused.
std::wstring checkedTarget(const SHELLEXECUTEINFOW &request)
{
    const std::wstring file = namedFile(request);
    if (!request.lpVerb || !*request.lpVerb)
        return refused("no verb");
    if (file.empty())
        return refused(namesItsTargetByList(request) ? "a list that names no file, or another one"
                                                     : "no file");
    std::wstring target = normalizeLaunchPath(file);
    // The checks normalise again, and must not arrive at another file than the one launched.
    if (target.empty() || normalizeLaunchPath(target) != target)
        return refused("not a local file by a path of its own");
    if (!keepsTheFilesOwnHandler(request, target))
        return refused("a handler other than its type's");

    // Whatever the verb, the shell runs a program.
    return (hasExeExtension(target) ? verifyExecutable(target) : verifyDocumentTarget(target))
               ? target
               : L"";
}

/// The folder that the program is to start in, checked as a target is, or nothing. A folder on a
/// share would have Windows ask its host, offering the user's credentials, and a program look
/// there for its libraries.
std::wstring checkedFolder(const SHELLEXECUTEINFOW &request)
{
    if (!request.lpDirectory || !*request.lpDirectory)
        return {};
    const std::wstring folder = normalizeLaunchPath(request.lpDirectory);
    return !folder.empty() && normalizeLaunchPath(folder) == folder && isAbsolutePath(folder)
                   && isLocalFileName(folder) && PathIsDirectoryW(folder.c_str())
               ? folder
               : L"";
}

/// The class that Windows opens a document by: its extension's, or that of the unknown types.
std::wstring documentClass(const std::wstring &target)
{
    const std::wstring extension = extensionOf(target);
    return extension.empty() ? L"Unknown" : extension;
}

} // namespace

BOOL safeShellExecute(const std::wstring &path)
{
    if (path.find(L'\0') != path.npos)
        return refuse("a path with a null character");
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.lpVerb = L"open";
    request.lpFile = path.c_str();
    request.nShow = SW_SHOWNORMAL;
    return guardletRunProcess(&request);
}

BOOL guardletRunProcess(SHELLEXECUTEINFOW *request)
{
    static_assert(sizeof(SHELLEXECUTEINFOW) == 112);
    clearRefusal();
    if (!request || request->cbSize != sizeof(SHELLEXECUTEINFOW))
        return refuse("not a request of this version");

    const std::wstring target = checkedTarget(*request);
    if (target.empty())
        return FALSE;
    // The shell gets the file that was checked, by its path: a list could name another, and a
    // variable set after the check another file again.
    SHELLEXECUTEINFOW checked = *request;
    checked.fMask &= ~(SEE_MASK_INVOKEIDLIST | SEE_MASK_DOENVSUBST);
    checked.lpIDList = nullptr;
    checked.lpFile = target.c_str();
    const std::wstring folder = checkedFolder(*request);
    checked.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    // A document opens by its type, as Windows opens it: a shell that would first try to run it
    // as a program (Wine's does) runs no program that the checks did not pass.
    const std::wstring documentType = documentClass(target);
    if (!hasExeExtension(target)) {
        checked.fMask = (checked.fMask & ~SEE_MASK_CLASSKEY) | SEE_MASK_CLASSNAME;
        checked.lpClass = documentType.c_str();
        checked.hkeyClass = nullptr;
    }

    BOOL launched = FALSE;
    DWORD error = ERROR_SUCCESS;
    {
        const LaunchScenario scenario(checked.lpFile, checked.lpParameters);
        const SandboxLaunchScope permission;
        launched = ShellExecuteExW(&checked);
        error = GetLastError();
    }
    request->hInstApp = checked.hInstApp;
    request->hProcess = checked.hProcess;
    // The caller learns why the shell failed, whatever restoring the environment did afterwards.
    SetLastError(error);
    return launched;
}
