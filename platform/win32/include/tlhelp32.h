/*
 * Declares the calls that walk a process snapshot: create it, fetch the first entry, then each
 * next one.
 */
#pragma once

#include <windows.h>

inline constexpr DWORD TH32CS_SNAPPROCESS = 2;

struct PROCESSENTRY32W
{
    DWORD dwSize;
    DWORD th32ProcessID;
    wchar_t szExeFile[MAX_PATH];
};

extern "C" {

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W *entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W *entry);
}
