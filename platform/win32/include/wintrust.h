#pragma once

#include <windows.h>

inline constexpr DWORD WTD_UI_NONE = 2;
inline constexpr DWORD WTD_REVOKE_NONE = 0;
inline constexpr DWORD WTD_CHOICE_FILE = 1;
inline constexpr DWORD WTD_STATEACTION_VERIFY = 1;
inline constexpr DWORD WTD_STATEACTION_CLOSE = 2;
inline constexpr DWORD WTD_CACHE_ONLY_URL_RETRIEVAL = 0x1000;

inline constexpr LONG TRUST_E_BAD_DIGEST = LONG(0x80096010);
inline constexpr LONG TRUST_E_SUBJECT_NOT_TRUSTED = LONG(0x800B0004);
inline constexpr LONG TRUST_E_NOSIGNATURE = LONG(0x800B0100);

struct WINTRUST_FILE_INFO
{
    DWORD cbStruct;
    LPCWSTR pcwszFilePath;
};

struct WINTRUST_DATA
{
    DWORD cbStruct;
    DWORD dwUIChoice;
    DWORD fdwRevocationChecks;
    DWORD dwUnionChoice;
    WINTRUST_FILE_INFO *pFile;
    DWORD dwStateAction;
    DWORD dwProvFlags;
};

/// Verifies a PE file's Authenticode signature, up to a root in "trusted-roots.pem" in the profile.
extern "C" LONG WinVerifyTrust(HWND window, GUID *action, void *data);
