#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

/// Little-endian file formats. Reading past the end throws `std::out_of_range`.
namespace win32 {

/// Empty when the file cannot be read.
std::string readWholeFile(const wchar_t *path);
/// On failure, a file that was there stays as it was.
bool replaceWholeFile(const std::string &posixPath, std::string_view content);

inline std::string_view slice(std::string_view bytes, size_t offset, size_t size)
{
    if (offset > bytes.size() || size > bytes.size() - offset)
        throw std::out_of_range("past the end of the file");
    return bytes.substr(offset, size);
}

template<class Value>
Value readAt(std::string_view bytes, size_t offset)
{
    Value value;
    std::memcpy(&value, slice(bytes, offset, sizeof value).data(), sizeof value);
    return value;
}

template<class Value>
std::string bytesOf(const Value &value)
{
    return {reinterpret_cast<const char *>(&value), sizeof value};
}

std::wstring readUtf16(std::string_view bytes, size_t offset, size_t length);

/// Where the parts of a Windows executable lie in its file.
class PeImage
{
public:
    enum Directory { Resources = 2, Certificates = 4 };

    explicit PeImage(std::string_view bytes);

    size_t checksumOffset() const { return m_optionalHeader + 64; }
    /// Of the directory's address, which its size follows.
    size_t entryOffset(Directory directory) const;
    size_t fileOffset(size_t virtualAddress) const;

private:
    std::string_view m_bytes;
    size_t m_header;
    size_t m_optionalHeader;
};

} // namespace win32
