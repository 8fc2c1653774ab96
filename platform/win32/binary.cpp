#include "win32/binary.h"

#include "win32/texts.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace win32 {

std::string readWholeFile(const wchar_t *path)
{
    std::ostringstream content;
    content << std::ifstream(toPosixPath(path), std::ios::binary).rdbuf();
    return std::move(content).str();
}

bool replaceWholeFile(const std::string &posixPath, std::string_view content)
{
    // A name of its own, since the target's may be as long as a name can be.
    const std::filesystem::path draft =
        std::filesystem::path(posixPath).replace_filename(".new-" + std::to_string(gettid()));
    std::ofstream file(draft, std::ios::binary);
    file << content;
    file.close();
    if (file && std::rename(draft.c_str(), posixPath.c_str()) == 0)
        return true;
    std::remove(draft.c_str());
    return false;
}

std::wstring readUtf16(std::string_view bytes, size_t offset, size_t length)
{
    std::u16string text;
    for (size_t i = 0; i < length; ++i)
        text += readAt<char16_t>(bytes, offset + 2 * i);
    return fromUtf16(text);
}

PeImage::PeImage(std::string_view bytes)
    : m_bytes(bytes)
    , m_header(readAt<DWORD>(bytes, 60))
    , m_optionalHeader(m_header + 24)
{
    if (!bytes.starts_with("MZ") || slice(bytes, m_header, 4) != std::string_view("PE\0\0", 4))
        throw std::out_of_range("no PE file");
}

size_t PeImage::entryOffset(Directory directory) const
{
    constexpr WORD kMagicOf64Bits = 0x20B;
    const bool is64Bits = readAt<WORD>(m_bytes, m_optionalHeader) == kMagicOf64Bits;
    return m_optionalHeader + (is64Bits ? 112 : 96) + 8 * size_t(directory);
}

size_t PeImage::fileOffset(size_t virtualAddress) const
{
    struct Section
    {
        char name[8];
        DWORD virtualSize, virtualAddress, rawSize, rawOffset, unused[4];
    };
    const size_t table = m_optionalHeader + readAt<WORD>(m_bytes, m_header + 20);
    for (size_t i = 0; i < readAt<WORD>(m_bytes, m_header + 6); ++i) {
        const auto section = readAt<Section>(m_bytes, table + i * sizeof(Section));
        if (virtualAddress >= section.virtualAddress
            && virtualAddress - section.virtualAddress < section.rawSize)
            return section.rawOffset + (virtualAddress - section.virtualAddress);
    }
    throw std::out_of_range("address outside all sections");
}

} // namespace win32
