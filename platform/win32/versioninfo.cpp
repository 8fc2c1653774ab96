// A version block is ours to lay out: a list of entries, each with its full name.

#include "win32/binary.h"
#include "win32/texts.h"

#include <elf.h>

#include <sstream>

using namespace win32;

namespace {

/// The name follows, and then the value. One whose size is 0 ends the block.
struct Entry
{
    DWORD size;
    DWORD nameLength;
    DWORD valueLength; ///< In characters for a text, otherwise in bytes.
};

size_t aligned(size_t offset)
{
    return (offset + 3) & ~size_t(3);
}

std::string wideBytes(const std::wstring &text)
{
    return {reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t)};
}

std::string entry(const std::wstring &name, std::string_view value, size_t valueLength)
{
    std::string payload = wideBytes(lowerCase(name)).append(value);
    payload.resize(aligned(payload.size()));
    return bytesOf(
               Entry{DWORD(sizeof(Entry) + payload.size()), DWORD(name.size()), DWORD(valueLength)})
           + payload;
}

std::string binaryEntry(const std::wstring &name, std::string_view value)
{
    return entry(name, value, value.size());
}

std::string textEntry(const std::wstring &name, const std::wstring &text)
{
    return entry(name, wideBytes(text + L'\0'), text.size() + 1);
}

std::wstring terminatedUtf16(std::string_view bytes, size_t &offset)
{
    const size_t start = offset;
    while (readAt<WORD>(bytes, offset) != 0)
        offset += 2;
    offset += 2;
    return readUtf16(bytes, start, (offset - start) / 2 - 1);
}

/// A node of the resource's tree holds its length, a key, a value and its children.
std::string entriesOfNode(std::string_view rest, const std::wstring &parent, int depth)
{
    constexpr int kDeepestLevel = 3;
    const std::string_view node = slice(rest, 0, readAt<WORD>(rest, 0));
    const size_t valueLength = readAt<WORD>(node, 2);
    const bool isText = readAt<WORD>(node, 4) == 1;
    size_t offset = 6;
    const std::wstring key = terminatedUtf16(node, offset);
    const std::wstring name = depth == 0 ? L"" : parent + L'\\' + key;
    offset = aligned(offset);

    if (isText && valueLength > 0)
        return textEntry(name, terminatedUtf16(node, offset));
    std::string entries;
    if (valueLength > 0)
        entries = binaryEntry(depth == 0 ? L"\\" : name, slice(node, offset, valueLength));
    for (offset = aligned(offset + valueLength); depth < kDeepestLevel && offset < node.size();
         offset = aligned(offset + readAt<WORD>(node, offset)))
        entries += entriesOfNode(node.substr(offset), name, depth + 1);
    return entries;
}

std::string entriesOfPe(std::string_view file)
{
    constexpr DWORD kVersionType = 16;
    const PeImage image(file);
    const std::string_view tree =
        file.substr(image.fileOffset(readAt<DWORD>(file, image.entryOffset(PeImage::Resources))));
    const auto follow = [tree](size_t entry) {
        return readAt<DWORD>(tree, entry + 4) & 0x7FFFFFFF;
    };

    // The levels are type, name and language. Below the type, the first entry is taken.
    constexpr size_t kFirstEntry = 16;
    const size_t typeCount = readAt<WORD>(tree, 12) + readAt<WORD>(tree, 14);
    for (size_t type = kFirstEntry; type < kFirstEntry + 8 * typeCount; type += 8) {
        if (readAt<DWORD>(tree, type) != kVersionType)
            continue;
        const size_t data = follow(follow(follow(type) + kFirstEntry) + kFirstEntry);
        return entriesOfNode(file.substr(image.fileOffset(readAt<DWORD>(tree, data))), {}, 0);
    }
    return {};
}

/// Our ELF files have their version, as "1,2,3,4", in a section of its own.
std::string entriesOfElf(std::string_view file)
{
    const auto header = readAt<Elf64_Ehdr>(file, 0);
    const auto section = [&](size_t i) {
        return readAt<Elf64_Shdr>(file, header.e_shoff + i * sizeof(Elf64_Shdr));
    };
    const auto textAt = [file](size_t offset) {
        return file.substr(offset, file.find('\0', offset) - offset);
    };

    for (size_t i = 0; i < header.e_shnum; ++i) {
        if (textAt(section(header.e_shstrndx).sh_offset + section(i).sh_name) != ".vsinfo")
            continue;
        const std::wstring version = fromUtf8(textAt(section(i).sh_offset));
        std::wistringstream numbers(version);
        DWORD parts[4] = {};
        for (DWORD &part : parts)
            (numbers >> part).ignore();
        const VS_FIXEDFILEINFO fixed{0xFEEF04BD, 0x10000, parts[0] << 16 | parts[1],
                                     parts[2] << 16 | parts[3]};
        return binaryEntry(L"\\", bytesOf(fixed))
               + binaryEntry(L"\\VarFileInfo\\Translation", bytesOf(DWORD(0x04B00409)))
               + textEntry(L"\\StringFileInfo\\040904b0\\FileVersion", version);
    }
    return {};
}

std::string versionBlock(LPCWSTR path)
{
    try {
        const std::string file = readWholeFile(path);
        const std::string entries =
            file.starts_with(ELFMAG) ? entriesOfElf(file) : entriesOfPe(file);
        return entries.empty() ? entries : entries + bytesOf(Entry{});
    } catch (const std::out_of_range &) {
        return {};
    }
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD * /*unused*/)
{
    return DWORD(versionBlock(path).size());
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD /*unused*/, DWORD capacity, void *block)
{
    const std::string bytes = versionBlock(path);
    return !bytes.empty() && bytes.size() <= capacity
           && bytes.copy(static_cast<char *>(block), capacity);
}

BOOL VerQueryValueW(const void *block, LPCWSTR name, void **value, UINT *length)
{
    const std::wstring wanted = lowerCase(name);
    for (const char *next = static_cast<const char *>(block);;) {
        const auto *current = reinterpret_cast<const Entry *>(next);
        if (current->size == 0)
            return FALSE;
        const auto *currentName = reinterpret_cast<const wchar_t *>(current + 1);
        if (std::wstring_view(currentName, current->nameLength) == wanted) {
            *value = const_cast<wchar_t *>(currentName + current->nameLength);
            *length = current->valueLength;
            return TRUE;
        }
        next += current->size;
    }
}
