#pragma once

#include <string>

namespace win32 {

/// A value of the machine's hive, or the empty text.
std::wstring machineValue(const std::wstring &keyPath, const std::wstring &name);

} // namespace win32
