#pragma once

#include <initializer_list>
#include <string>

namespace saferun {

bool equalsIgnoringCase(std::wstring_view first, std::wstring_view second);
/// Ignores letter case.
bool isOneOf(std::wstring_view text, std::initializer_list<std::wstring_view> candidates);

/// The long form of the file that Windows would open for this text. Empty, and so refused by every
/// test, when there is no such file or its name ends in a point or a blank.
std::wstring normalizeLaunchPath(const std::wstring &path);

std::wstring fileNameOf(const std::wstring &path);
std::wstring folderOf(const std::wstring &path);
/// With its point.
std::wstring extensionOf(std::wstring path);
bool hasExeExtension(const std::wstring &path);

/// A full path: neither relative to a drive's current folder nor a device's name.
bool isAbsolutePath(const std::wstring &path);
/// Not in the device namespace, and no stream of a file.
bool isLocalFileName(const std::wstring &path);
bool canOpenForReading(const std::wstring &path);
bool isReadableLocalFile(const std::wstring &path);
/// An empty root, or a folder that does not exist, matches nothing.
bool isUnder(const std::wstring &path, const std::wstring &root, const wchar_t *subFolder = L"");

} // namespace saferun
