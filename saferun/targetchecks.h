#pragma once

#include <string>

namespace saferun {

/// True for a program that is signed or listed, and lies in a place that the suite trusts.
bool verifyExecutable(const std::wstring &path);
/// True for a file that Windows would not take for a script, a shortcut or an installer.
bool verifyDocumentTarget(const std::wstring &path);

} // namespace saferun
