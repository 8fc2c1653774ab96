#include "core/services/win32paths.h"

QString fromWin32Path(const std::wstring &path)
{
    return QString::fromStdWString(path).replace('\\', '/');
}
