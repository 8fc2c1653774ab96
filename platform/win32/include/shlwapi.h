#pragma once

#include <windows.h>

extern "C" {

/// Resolves "." and ".." into a buffer of MAX_PATH characters, without looking at the disk. Doubled
/// separators stay.
BOOL PathCanonicalizeW(LPWSTR canonical, LPCWSTR path);
BOOL PathFileExistsW(LPCWSTR path);
BOOL PathIsDirectoryW(LPCWSTR path);
/// False for a path that starts with a backslash or a drive ("C:plan.txt" too).
BOOL PathIsRelativeW(LPCWSTR path);
/// Compares whole components, ignoring letter case.
BOOL PathIsPrefixW(LPCWSTR prefix, LPCWSTR path);
LPWSTR PathFindExtensionW(LPCWSTR path);
BOOL PathUnquoteSpacesW(LPWSTR path);
}
