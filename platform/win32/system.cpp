// Errors, handles, keys, the environment and the system's version.

#include "win32/handle.h"
#include "win32/registry.h"
#include "win32/texts.h"

#include <win32host.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

using namespace win32;

namespace {

bool (*isKeyDown)(int virtualKey) = nullptr;

} // namespace

DWORD GetLastError()
{
    return DWORD(errno);
}

void SetLastError(DWORD error)
{
    errno = int(error);
}

BOOL CloseHandle(HANDLE handle)
{
    delete fromHandle<Object>(handle);
    return TRUE;
}

void win32host::setKeyStateProvider(bool (*isDown)(int virtualKey))
{
    isKeyDown = isDown;
}

SHORT GetKeyState(int virtualKey)
{
    return isKeyDown && isKeyDown(virtualKey) ? SHORT(0x8000) : SHORT(0);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR value, DWORD capacity)
{
    const char *found = std::getenv(toUtf8(name).c_str());
    return found ? copyOut(fromUtf8(found), value, capacity) : 0;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    const std::string key = toUtf8(name);
    return (value ? setenv(key.c_str(), toUtf8(value).c_str(), 1) : unsetenv(key.c_str())) == 0;
}

namespace {

/// Windows finds a variable by its name in any letter case.
const char *variable(std::wstring_view name)
{
    const std::string exact = toUtf8(name);
    if (const char *value = std::getenv(exact.c_str()); value || exact.empty())
        return value;
    const std::wstring wanted = lowerCase(std::wstring(name));
    for (char **entry = environ; *entry; ++entry) {
        const std::string_view line = *entry;
        const size_t equals = line.find('=');
        if (equals != line.npos && lowerCase(fromUtf8(line.substr(0, equals))) == wanted)
            return *entry + equals + 1;
    }
    return nullptr;
}

} // namespace

DWORD ExpandEnvironmentStringsW(LPCWSTR text, LPWSTR expanded, DWORD capacity)
{
    std::wstring result;
    for (std::wstring_view rest = text; !rest.empty();) {
        const size_t end = rest.front() == L'%' ? rest.find(L'%', 1) : rest.npos;
        const char *value = end == rest.npos ? nullptr : variable(rest.substr(1, end - 1));
        result += value ? fromUtf8(value) : std::wstring(1, rest.front());
        rest.remove_prefix(value ? end + 1 : 1);
    }
    copyOut(result, expanded, capacity);
    return DWORD(result.size() + 1);
}

DWORDLONG VerSetConditionMask(DWORDLONG conditions, DWORD fields, BYTE /*condition*/)
{
    return conditions | fields;
}

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW *version, DWORD /*fields*/, DWORDLONG /*conditions*/)
{
    std::wistringstream text(
        machineValue(L"Software\\Microsoft\\Windows NT\\CurrentVersion", L"CurrentVersion"));
    std::pair<DWORD, DWORD> current;
    wchar_t point = 0;
    if (!(text >> current.first >> point >> current.second))
        current = {10, 0};
    if (current >= std::pair(version->dwMajorVersion, version->dwMinorVersion))
        return TRUE;
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
}
