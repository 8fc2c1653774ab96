#pragma once

#include <QString>

#include <string>

/// A path of the Windows interface, with the separators that Qt expects.
QString fromWin32Path(const std::wstring &path);
