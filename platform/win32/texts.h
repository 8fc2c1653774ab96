#pragma once

#include <windows.h>

#include <string>

/// Between the wide texts and paths of the interface, and the narrow ones of this system.
namespace win32 {

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);
std::u16string toUtf16(std::wstring_view text);
std::wstring fromUtf16(std::u16string_view text);
std::wstring lowerCase(std::wstring text);

/// Absolute. Names that exist are matched ignoring letter case, and a drive names the root.
std::string toPosixPath(std::wstring_view path);
std::wstring toWindowsPath(std::string_view path);
std::string profilePath(const std::string &relativePath);

/// Answers the length, or, when the buffer is too small, the capacity that is needed.
DWORD copyOut(const std::wstring &text, LPWSTR buffer, DWORD capacity);

} // namespace win32
