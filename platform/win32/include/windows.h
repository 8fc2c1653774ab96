#pragma once

// The part of the Windows interface that the add-on calls. Paths come in with either separator and
// go out with backslashes; narrow texts are UTF-8.

#include <cstdint>

#define WINAPI

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using DWORDLONG = std::uint64_t;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned;
using BOOL = int;
using HRESULT = LONG;
using LSTATUS = LONG;
using LPCSTR = const char *;
using LPSTR = char *;
using LPCWSTR = const wchar_t *;
using LPWSTR = wchar_t *;
using HANDLE = void *;
using HMODULE = struct ModuleHandle *;
using HKEY = struct KeyHandle *;
using HWND = struct WindowHandle *;
using PSID = void *;
using FARPROC = void (*)();

struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    bool operator==(const GUID &) const = default;
};

#ifndef TRUE
#define FALSE 0
#define TRUE 1
#endif

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(-1))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(1))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(2))

inline constexpr int MAX_PATH = 260;

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

constexpr WORD HIWORD(DWORD value)
{
    return WORD(value >> 16);
}
constexpr WORD LOWORD(DWORD value)
{
    return WORD(value);
}

// Errors

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_TOKEN = 1008;
inline constexpr LONG ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr LONG ERROR_OLD_WIN_VERSION = 1150;

// Input

inline constexpr int VK_LBUTTON = 1;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18;
inline constexpr int VK_ESCAPE = 27;
inline constexpr UINT WM_KEYDOWN = 256;
inline constexpr UINT WM_MOUSEMOVE = 512;
inline constexpr UINT WM_LBUTTONUP = 514;
inline constexpr int SW_SHOWNORMAL = 1;

// Modules and files

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 4;
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD FILE_SHARE_WRITE = 2;
inline constexpr DWORD FILE_SHARE_DELETE = 4;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Versions

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
};

struct OSVERSIONINFOEXW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    WORD wServicePackMajor;
};

inline constexpr DWORD VER_MINORVERSION = 1;
inline constexpr DWORD VER_MAJORVERSION = 2;
inline constexpr DWORD VER_SERVICEPACKMAJOR = 0x20;
inline constexpr BYTE VER_GREATER_EQUAL = 3;

// Registry

inline constexpr DWORD KEY_WOW64_64KEY = 0x100;
inline constexpr DWORD KEY_WOW64_32KEY = 0x200;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;

// Processes and tokens

inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x400;
inline constexpr DWORD SYNCHRONIZE = 0x100000;
inline constexpr DWORD TOKEN_ASSIGN_PRIMARY = 1;
inline constexpr DWORD TOKEN_DUPLICATE = 2;
inline constexpr DWORD TOKEN_IMPERSONATE = 4;
inline constexpr DWORD TOKEN_QUERY = 8;
inline constexpr DWORD TOKEN_READ = 0x20008;

enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };

struct SID_AND_ATTRIBUTES
{
    PSID Sid;
    DWORD Attributes;
};

struct TOKEN_USER
{
    SID_AND_ATTRIBUTES User;
};

extern "C" {

/// This is `errno`, so it also tells of what failed outside this library.
DWORD GetLastError();
void SetLastError(DWORD error);
BOOL CloseHandle(HANDLE handle);

SHORT GetKeyState(int virtualKey);

/// "name" and "name.dll" also find a loaded "libname.so".
HMODULE GetModuleHandleW(LPCWSTR name);
/// Only by address, and without counting a reference.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR address, HMODULE *module);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD capacity);
/// This library stands for all of the system directory's, except those set to "false" under the
/// machine's registry key "System\Libraries".
HMODULE LoadLibraryW(LPCWSTR path);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
UINT GetSystemDirectoryW(LPWSTR path, UINT capacity);

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR value, DWORD capacity);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
/// Finds a variable's name in any letter case, as Windows does.
DWORD ExpandEnvironmentStringsW(LPCWSTR text, LPWSTR expanded, DWORD capacity);

/// The ANSI code page is 1252, with Windows' best fit for letters that it lacks, unless
/// WC_NO_BEST_FIT_CHARS is given.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR narrow,
                        int capacity, LPCSTR defaultChar, BOOL *usedDefaultChar);

// Paths have no drive here: "\home\me" is a full path. A drive's letter ("C:\home\me") names the
// same root, with the current folder as the drive's, and a network path names a local one:
// "\\home\me" is "\home\me". Letter case does not matter in names that exist.

/// Keeps a symbolic link's own path, and each name as the caller wrote it: there are no short
/// names here.
DWORD GetLongPathNameW(LPCWSTR path, LPWSTR longPath, DWORD capacity);
/// A device's name, anywhere in a path, gives "\\.\" and the name. A network path keeps its host
/// and share.
DWORD GetFullPathNameW(LPCWSTR path, DWORD capacity, LPWSTR fullPath, LPWSTR *filePart);
/// Only opens existing regular files, and the device "nul", for reading.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD sharing, void *security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void *buffer, DWORD capacity, DWORD *count, void *overlapped);

/// These read PE files, and ELF files that were built with `target_version_resource`.
DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD *unused);
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD unused, DWORD capacity, void *block);
BOOL VerQueryValueW(const void *block, LPCWSTR name, void **value, UINT *length);

DWORDLONG VerSetConditionMask(DWORDLONG conditions, DWORD fields, BYTE condition);
/// Only tests for "at least". The version is 10.0, unless the machine's registry has a
/// "CurrentVersion" under "Software\Microsoft\Windows NT\CurrentVersion".
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW *version, DWORD fields, DWORDLONG conditions);

/// The hives are "registry/machine.ini" and "registry/user.ini" in the profile: "[Key\Path]" lines,
/// each followed by its "name=text" lines. There is one view, and all values are texts.
LSTATUS RegOpenKeyExW(HKEY parent, LPCWSTR path, DWORD options, DWORD access, HKEY *key);
LSTATUS RegCreateKeyExW(HKEY parent, LPCWSTR path, DWORD reserved, LPWSTR keyClass, DWORD options,
                        DWORD access, void *security, HKEY *key, DWORD *disposition);
/// While another user is impersonated, this is "registry/user-<uid>.ini".
LSTATUS RegOpenCurrentUser(DWORD access, HKEY *key);
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, DWORD *reserved, DWORD *type, BYTE *data,
                         DWORD *size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE *data,
                       DWORD size);
LSTATUS RegCloseKey(HKEY key);

HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
HANDLE GetCurrentThread();
BOOL ProcessIdToSessionId(DWORD processId, DWORD *sessionId);
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE *token);
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL asSelf, HANDLE *token);
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, void *information,
                         DWORD capacity, DWORD *size);
BOOL IsValidSid(PSID sid);
BOOL EqualSid(PSID first, PSID second);
/// Changes only whose hive `RegOpenCurrentUser` opens.
BOOL ImpersonateLoggedOnUser(HANDLE token);
BOOL RevertToSelf();
}
