#include "saferun/guardedlaunch.h"

#include "saferun/launchpaths.h"
#include "saferun/launchscenario.h"
#include "saferun/library.h"
#include "saferun/targetchecks.h"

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

/// The target's normalised path, or nothing when it is refused.
std::wstring checkedTarget(const SHELLEXECUTEINFOW &request)
{
    if (!request.lpVerb || !*request.lpVerb || !request.lpFile)
        return {};
    std::wstring target = normalizeLaunchPath(request.lpFile);
    // The checks normalise again, and must not arrive at another file than the one launched.
    if (normalizeLaunchPath(target) != target)
        return {};

    const bool runsIt = hasExeExtension(target) && isOneOf(request.lpVerb, {L"open", L"runas"});
    return (runsIt ? verifyExecutable(target) : verifyDocumentTarget(target)) ? target : L"";
}

} // namespace

BOOL safeShellExecute(const std::wstring &path)
{
    if (path.find(L'\0') != path.npos)
        return FALSE;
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
    if (!request || request->cbSize != sizeof(SHELLEXECUTEINFOW))
        return FALSE;

    SHELLEXECUTEINFOW checked = *request;
    std::wstring target;
    if (!(request->fMask & SEE_MASK_INVOKEIDLIST)) { // An item-ID list has no path to check.
        target = checkedTarget(*request);
        if (target.empty())
            return FALSE;
        checked.lpFile = target.c_str();
    }

    const LaunchScenario scenario(checked.lpFile, checked.lpParameters);
    const SandboxLaunchScope permission;
    const BOOL launched = ShellExecuteExW(&checked);
    request->hInstApp = checked.hInstApp;
    request->hProcess = checked.hProcess;
    return launched;
}
