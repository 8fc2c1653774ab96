#pragma once

#include <windows.h>

inline constexpr ULONG SEE_MASK_CLASSNAME = 0x1;
inline constexpr ULONG SEE_MASK_CLASSKEY = 0x3;
inline constexpr ULONG SEE_MASK_IDLIST = 0x4;
inline constexpr ULONG SEE_MASK_INVOKEIDLIST = 0xC;
inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x40;
inline constexpr ULONG SEE_MASK_DOENVSUBST = 0x200;

struct SHELLEXECUTEINFOW
{
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HMODULE hInstApp;
    void *lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};

/// Hands the file, or the one that the item-ID list names when SEE_MASK_IDLIST is set, to
/// xdg-open, started in lpDirectory when there is one, and notes "ShellExecuteExW" in
/// "logs/shell.jsonl". SEE_MASK_DOENVSUBST expands the variables in lpFile and lpDirectory first.
extern "C" BOOL ShellExecuteExW(SHELLEXECUTEINFOW *request);
