// Shell links, in the binary ".lnk" format.

#include "win32/binary.h"
#include "win32/texts.h"

#include <kbase/xcom.h>

#include <array>

using namespace win32;

namespace {

constexpr DWORD kHeaderSize = 76;
constexpr size_t kFlagsOffset = 20;
constexpr size_t kIconIndexOffset = 56;

enum Flag : DWORD { HasIdList = 1, HasLinkInfo = 2, HasFirstText = 4, IsUnicode = 0x80 };

class ShellLink final : public IShellLinkA, public IPersistFile
{
public:
    HRESULT QueryInterface(const GUID &interfaceId, void **object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    HRESULT GetPath(char *path, int capacity, void *, DWORD) override
    {
        return get(m_target, path, capacity);
    }
    HRESULT SetDescription(LPCSTR description) override { return set(Description, description); }
    HRESULT SetWorkingDirectory(LPCSTR directory) override
    {
        return set(WorkingDirectory, directory);
    }
    HRESULT GetArguments(char *arguments, int capacity) override
    {
        return get(m_texts[Arguments], arguments, capacity);
    }
    HRESULT SetArguments(LPCSTR arguments) override { return set(Arguments, arguments); }
    HRESULT GetIconLocation(char *path, int capacity, int *index) override;
    HRESULT SetIconLocation(LPCSTR path, int index) override;
    HRESULT SetPath(LPCSTR path) override;

    HRESULT Load(LPCWSTR path, DWORD mode) override;
    HRESULT Save(LPCWSTR path, BOOL remember) override;

private:
    /// In the order of the file, and of their flags.
    enum Text { Description, RelativePath, WorkingDirectory, Arguments, IconPath, TextCount };

    HRESULT set(Text which, LPCSTR text);
    static HRESULT get(const std::string &text, char *buffer, int capacity);
    std::string linkInfo() const;

    ULONG m_references = 1;
    std::string m_target;
    std::array<std::string, TextCount> m_texts;
    LONG m_iconIndex = 0;
};

HRESULT ShellLink::QueryInterface(const GUID &interfaceId, void **object)
{
    *object = nullptr;
    if (interfaceId == IID_IShellLinkA)
        *object = static_cast<IShellLinkA *>(this);
    else if (interfaceId == IID_IPersistFile)
        *object = static_cast<IPersistFile *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG ShellLink::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ShellLink::set(Text which, LPCSTR text)
{
    m_texts[which] = text;
    return S_OK;
}

HRESULT ShellLink::get(const std::string &text, char *buffer, int capacity)
{
    buffer[text.copy(buffer, capacity - 1)] = '\0';
    return S_OK;
}

HRESULT ShellLink::GetIconLocation(char *path, int capacity, int *index)
{
    *index = m_iconIndex;
    return get(m_texts[IconPath], path, capacity);
}

HRESULT ShellLink::SetIconLocation(LPCSTR path, int index)
{
    m_iconIndex = index;
    return set(IconPath, path);
}

HRESULT ShellLink::SetPath(LPCSTR path)
{
    m_target = path;
    return S_OK;
}

/// A header of offsets, a fixed volume without a label, the target and an empty suffix.
std::string ShellLink::linkInfo() const
{
    constexpr DWORD kVolumeOffset = 28;
    constexpr DWORD kHasLocalPath = 1;
    constexpr DWORD kFixedDrive = 3;
    const std::string volume = bytesOf(std::array<DWORD, 4>{17, kFixedDrive, 0, 16}) + '\0';
    const auto target = DWORD(kVolumeOffset + volume.size());
    const auto suffix = DWORD(target + m_target.size() + 1);
    return bytesOf(std::array<DWORD, 7>{suffix + 1, kVolumeOffset, kHasLocalPath, kVolumeOffset,
                                        target, 0, suffix})
           + volume + m_target + '\0' + '\0';
}

HRESULT ShellLink::Save(LPCWSTR path, BOOL /*remember*/)
{
    DWORD flags = HasLinkInfo | IsUnicode;
    std::string texts;
    for (size_t i = 0; i < TextCount; ++i) {
        const std::u16string text = toUtf16(fromUtf8(m_texts[i]));
        if (text.size() > UINT16_MAX)
            return E_FAIL;
        if (text.empty())
            continue;
        flags |= HasFirstText << i;
        texts += bytesOf(WORD(text.size()));
        texts.append(reinterpret_cast<const char *>(text.data()), 2 * text.size());
    }
    std::string header = bytesOf(kHeaderSize) + bytesOf(CLSID_ShellLink) + bytesOf(flags);
    header.resize(kIconIndexOffset);
    header += bytesOf(m_iconIndex) + bytesOf(DWORD(SW_SHOWNORMAL));
    header.resize(kHeaderSize);

    const std::string file = header + linkInfo() + texts + bytesOf(DWORD(0));
    return replaceWholeFile(toPosixPath(path), file) ? S_OK : E_FAIL;
}

HRESULT ShellLink::Load(LPCWSTR path, DWORD /*mode*/)
try {
    const std::string file = readWholeFile(path);
    const auto flags = readAt<DWORD>(file, kFlagsOffset);
    if (readAt<GUID>(file, 4) != CLSID_ShellLink || !(flags & IsUnicode))
        return E_FAIL;
    m_iconIndex = readAt<LONG>(file, kIconIndexOffset);

    size_t offset = kHeaderSize;
    if (flags & HasIdList)
        offset += 2 + readAt<WORD>(file, offset);
    if (flags & HasLinkInfo) {
        const size_t target = offset + readAt<DWORD>(file, offset + 16);
        m_target = file.substr(target, file.find('\0', target) - target);
        offset += readAt<DWORD>(file, offset);
    }
    for (size_t i = 0; i < TextCount; ++i) {
        if (!(flags & (HasFirstText << i)))
            continue;
        const size_t length = readAt<WORD>(file, offset);
        m_texts[i] = toUtf8(readUtf16(file, offset + 2, length));
        offset += 2 + 2 * length;
    }
    return S_OK;
} catch (const std::out_of_range &) {
    return E_FAIL;
}

} // namespace

HRESULT _XCoCreateInstance(const GUID &classId, IUnknown * /*outer*/, DWORD /*context*/,
                           const GUID &interfaceId, void **object)
{
    *object = nullptr;
    if (classId != CLSID_ShellLink)
        return E_FAIL;
    const kbase::ComPtr<IShellLinkA> link(new ShellLink);
    return link->QueryInterface(interfaceId, object);
}
