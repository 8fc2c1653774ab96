#pragma once

#include <windows.h>

#include <QString>

#include <string>

namespace fabel::base {

/// The standard strings of a file's version resource. A null path means the running executable.
class CFileVersionInfo
{
public:
    CFileVersionInfo() = default;
    explicit CFileVersionInfo(const wchar_t *path);
    virtual ~CFileVersionInfo() = default;

    /// Reads the strings of the first translation.
    HRESULT open(const wchar_t *path);
    /// A translation holds the language in its low word and the code page in its high word.
    HRESULT readStringValues(const wchar_t *path, DWORD translation);
    static HRESULT queryStringValue(const void *block, DWORD translation, const wchar_t *name,
                                    std::wstring &value);

    /// "1, 2, 3, 4" reads as "1.2.3.4", and a missing number as 0.
    QString dottedVersion() const;

    std::wstring Comments;
    std::wstring CompanyName;
    std::wstring FileDescription;
    std::wstring FileVersion;
    std::wstring InternalName;
    std::wstring LegalCopyright;
    std::wstring LegalTrademarks;
    std::wstring OriginalFilename;
    std::wstring PrivateBuild;
    std::wstring ProductName;
    std::wstring ProductVersion;
    std::wstring SpecialBuild;
};

} // namespace fabel::base
