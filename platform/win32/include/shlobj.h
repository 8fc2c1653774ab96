/*
 * Declares the part of the Windows shell interface that finds special folders, turns paths into
 * item-ID lists and back, and handles shortcuts. A list from `ILCreateFromPathW` belongs to the
 * caller until `ILFree`. A shortcut is one COM object with two faces: IShellLinkA for its fields,
 * and IPersistFile, reached through `QueryInterface`, for loading and saving.
 */
#pragma once

#include <windows.h>

inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_COMMON_APPDATA = 35;

/// The folders "appdata" and "programdata" in the profile. The buffer holds MAX_PATH characters.
extern "C" HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

/// Here an item-ID list holds a path; the empty one is the desktop, which has none.
struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST *;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST *;

extern "C" {
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path);
void ILFree(PIDLIST_ABSOLUTE list);
/// The buffer holds MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
}

inline constexpr DWORD CLSCTX_INPROC_SERVER = 1;
inline constexpr DWORD STGM_READ = 0;
// These three ids differ only in their first field; a comparison must include it.
inline constexpr GUID CLSID_ShellLink{0x21401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IShellLinkA{0x214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IPersistFile{0x10B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Objects count their references and end through `Release`. The protected destructors keep callers
// from deleting one through an interface pointer.
struct IUnknown
{
    virtual HRESULT QueryInterface(const GUID &interfaceId, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IShellLinkA : IUnknown
{
    virtual HRESULT GetPath(char *path, int capacity, void *findData, DWORD flags) = 0;
    virtual HRESULT SetDescription(LPCSTR description) = 0;
    virtual HRESULT SetWorkingDirectory(LPCSTR directory) = 0;
    virtual HRESULT GetArguments(char *arguments, int capacity) = 0;
    virtual HRESULT SetArguments(LPCSTR arguments) = 0;
    virtual HRESULT GetIconLocation(char *path, int capacity, int *index) = 0;
    virtual HRESULT SetIconLocation(LPCSTR path, int index) = 0;
    virtual HRESULT SetPath(LPCSTR path) = 0;

protected:
    ~IShellLinkA() = default;
};

struct IPersistFile : IUnknown
{
    virtual HRESULT Load(LPCWSTR path, DWORD mode) = 0;
    virtual HRESULT Save(LPCWSTR path, BOOL remember) = 0;

protected:
    ~IPersistFile() = default;
};
