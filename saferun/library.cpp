#include "saferun/library.h"

namespace saferun {

Library loadLibrary(const std::wstring &folder, const wchar_t *fileName)
{
    return Library(folder.empty() ? nullptr : LoadLibraryW((folder + L'\\' + fileName).c_str()));
}

Library loadSystemLibrary(const wchar_t *fileName)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return loadLibrary(length < MAX_PATH ? folder : L"", fileName);
}

} // namespace saferun
