#include "saferun/sessionuser.h"

#include "saferun/handles.h"
#include "saferun/launchpaths.h"

#include <tlhelp32.h>

#include <mutex>
#include <vector>

namespace saferun {
namespace {

Handle tokenOf(HANDLE process, DWORD access)
{
    HANDLE token = nullptr;
    return Handle(process && OpenProcessToken(process, access, &token) ? token : nullptr);
}

Handle findSessionExplorerToken()
{
    DWORD ownSession = 0;
    const Handle snapshot = adopt(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot || !ProcessIdToSessionId(GetCurrentProcessId(), &ownSession))
        return {};

    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        DWORD session = 0;
        if (!equalsIgnoringCase(entry.szExeFile, L"explorer.exe")
            || !ProcessIdToSessionId(entry.th32ProcessID, &session) || session != ownSession)
            continue;
        const Handle process(
            OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (Handle token = tokenOf(process.get(), TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE
                                                      | TOKEN_IMPERSONATE | TOKEN_QUERY))
            return token;
    }
    return {};
}

/// The SID lies in `buffer`. Null when the token has no valid one.
PSID userOf(HANDLE token, std::vector<BYTE> &buffer)
{
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return nullptr;
    PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    return IsValidSid(sid) ? sid : nullptr;
}

bool isSameUser(HANDLE firstToken, HANDLE secondToken)
{
    std::vector<BYTE> firstBuffer;
    std::vector<BYTE> secondBuffer;
    PSID first = userOf(firstToken, firstBuffer);
    PSID second = userOf(secondToken, secondBuffer);
    return first && second && EqualSid(first, second);
}

/// True when the caller has to revert afterwards.
bool impersonateSessionUser()
{
    HANDLE threadToken = nullptr;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &threadToken)) {
        CloseHandle(threadToken);
        return false;
    }
    if (GetLastError() != ERROR_NO_TOKEN)
        return false;

    const Handle sessionToken = findSessionExplorerToken();
    const Handle ownToken = tokenOf(GetCurrentProcess(), TOKEN_READ);
    return sessionToken && !isSameUser(sessionToken.get(), ownToken.get())
           && ImpersonateLoggedOnUser(sessionToken.get());
}

struct KeyRelease
{
    void operator()(HKEY key) const { RegCloseKey(key); }
};

} // namespace

HKEY openCurrentUserHive()
{
    static std::mutex guard;
    static std::unique_ptr<std::remove_pointer_t<HKEY>, KeyRelease> hive;
    const std::lock_guard lock(guard);
    if (!hive) {
        const bool impersonating = impersonateSessionUser();
        HKEY opened = nullptr;
        if (RegOpenCurrentUser(KEY_ALL_ACCESS, &opened) == ERROR_SUCCESS)
            hive.reset(opened);
        if (impersonating)
            RevertToSelf();
    }
    return hive.get();
}

} // namespace saferun
