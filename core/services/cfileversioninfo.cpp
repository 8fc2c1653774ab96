/*
 * Reads the strings of a file's version resource through the Windows version API. `open` finds the
 * first translation and passes it on to `readStringValues`, which loads the block again and fills
 * the public fields one by one. The constructor drops the result of `open`, so a caller that must
 * know of a failure calls `open` itself.
 */
#include "core/services/cfileversioninfo.h"

#include <cstring>
#include <vector>

namespace fabel::base {
namespace {

/// Empty when the file has no version resource.
std::vector<BYTE> readVersionBlock(const wchar_t *path)
{
    // Declared outside the `if`, because `path` may point into it until the function returns.
    wchar_t executable[MAX_PATH] = {};
    if (!path) {
        GetModuleFileNameW(nullptr, executable, MAX_PATH);
        path = executable;
    }
    DWORD unused = 0;
    // The size is 0 on failure, which leaves the block empty and skips the second call.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(path, &unused));
    if (block.empty() || !GetFileVersionInfoW(path, 0, DWORD(block.size()), block.data()))
        return {};
    return block;
}

} // namespace

CFileVersionInfo::CFileVersionInfo(const wchar_t *path)
{
    open(path);
}

HRESULT CFileVersionInfo::open(const wchar_t *path)
{
    const std::vector<BYTE> block = readVersionBlock(path);
    if (block.empty())
        return E_OUTOFMEMORY;

    void *table = nullptr;
    UINT size = 0;
    DWORD translation = 0;
    // The size check keeps the copy below within the table. A table may list several translations,
    // and the first four bytes are the first of them.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &table, &size)
        || size < sizeof translation)
        return E_FAIL;
    std::memcpy(&translation, table, sizeof translation);
    return readStringValues(path, translation);
}

HRESULT CFileVersionInfo::readStringValues(const wchar_t *path, DWORD translation)
{
    const std::vector<BYTE> block = readVersionBlock(path);
    if (block.empty())
        return E_OUTOFMEMORY;

    // The pairs hold references, so the loop writes straight into the fields.
    const std::pair<const wchar_t *, std::wstring &> values[] = {
        {L"Comments", Comments},
        {L"CompanyName", CompanyName},
        {L"FileDescription", FileDescription},
        {L"FileVersion", FileVersion},
        {L"InternalName", InternalName},
        {L"LegalCopyright", LegalCopyright},
        {L"LegalTrademarks", LegalTrademarks},
        {L"OriginalFilename", OriginalFilename},
        {L"PrivateBuild", PrivateBuild},
        {L"ProductName", ProductName},
        {L"ProductVersion", ProductVersion},
        {L"SpecialBuild", SpecialBuild},
    };
    // A string that the file lacks isn't an error: its field ends up empty and the result is still
    // S_OK.
    for (const auto &[name, value] : values)
        queryStringValue(block.data(), translation, name, value);
    return S_OK;
}

HRESULT CFileVersionInfo::queryStringValue(const void *block, DWORD translation,
                                           const wchar_t *name, std::wstring &value)
{
    if (!block)
        return E_FAIL;
    // Cleared before the lookup, so a failed one can't leave the string of a file read earlier.
    value.clear();

    // The language comes first in the path: 0x04B00409 gives `\StringFileInfo\040904b0\`.
    const QString table = QString::asprintf("\\StringFileInfo\\%04x%04x\\",
                                            uint(translation & 0xFFFF), uint(translation >> 16));
    void *text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, (table.toStdWString() + name).c_str(), &text, &length))
        return E_FAIL;
    // The text lies inside the block, so it is copied out before the block goes.
    if (length > 0)
        value = static_cast<const wchar_t *>(text);
    return S_OK;
}

QString CFileVersionInfo::dottedVersion() const
{
    QString version = QString::fromStdWString(FileVersion);
    if (!version.contains(','))
        return version;
    const auto number = [&version](int index) {
        return version.section(',', index, index).toInt();
    };
    return QString::asprintf("%d.%d.%d.%d", number(0), number(1), number(2), number(3));
}

} // namespace fabel::base
