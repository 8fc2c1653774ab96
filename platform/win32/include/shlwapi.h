#pragma once

#include <windows.h>

extern "C" {

/// Resolves "." and ".." into a buffer of MAX_PATH characters, without looking at the disk.
BOOL PathCanonicalizeW(LPWSTR canonical, LPCWSTR path);
BOOL PathFileExistsW(LPCWSTR path);
BOOL PathIsRelativeW(LPCWSTR path);
/// Compares whole components, and with letter case, as the file system here does.
BOOL PathIsPrefixW(LPCWSTR prefix, LPCWSTR path);
LPWSTR PathFindExtensionW(LPCWSTR path);
BOOL PathUnquoteSpacesW(LPWSTR path);
}
