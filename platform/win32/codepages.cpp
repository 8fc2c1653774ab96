// Narrow texts in the code pages that the add-on asks for.

#include "win32/texts.h"

#include <algorithm>
#include <optional>
#include <string>

using namespace win32;

namespace {

constexpr UINT kWesternCodePage = 1252;

/// The letters of code page 1252 that Latin-1 has elsewhere.
std::optional<char> westernSpecial(wchar_t c)
{
    constexpr std::pair<wchar_t, unsigned char> kSpecials[] = {
        {0x20AC, 0x80},
        {0x201A, 0x82},
        {0x0192, 0x83},
        {0x201E, 0x84},
        {0x2026, 0x85},
        {0x2020, 0x86},
        {0x2021, 0x87},
        {0x02C6, 0x88},
        {0x2030, 0x89},
        {0x0160, 0x8A},
        {0x2039, 0x8B},
        {0x0152, 0x8C},
        {0x017D, 0x8E},
        {0x2018, 0x91},
        {0x2019, 0x92},
        {0x201C, 0x93},
        {0x201D, 0x94},
        {0x2022, 0x95},
        {0x2013, 0x96},
        {0x2014, 0x97},
        {0x02DC, 0x98},
        {0x2122, 0x99},
        {0x0161, 0x9A},
        {0x203A, 0x9B},
        {0x0153, 0x9C},
        {0x017E, 0x9E},
        {0x0178, 0x9F},
        // The five bytes that the code page leaves free stand for themselves.
        {0x0081, 0x81},
        {0x008D, 0x8D},
        {0x008F, 0x8F},
        {0x0090, 0x90},
        {0x009D, 0x9D}};
    const auto *found = std::ranges::find(kSpecials, c, &std::pair<wchar_t, unsigned char>::first);
    return found == std::end(kSpecials) ? std::nullopt : std::optional(char(found->second));
}

/// Windows' best fit: the letter that a look-alike resembles, as the code page's table has it.
std::optional<char> westernBestFit(wchar_t c)
{
    // Latin Extended-A, from U+0100; "?" where the table has nothing, and the code page's own
    // letters are found before this.
    constexpr std::string_view kLatinExtendedA =
        "AaAaAaCcCcCcCcDd\xD0"
        "dEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLl??LlNnNnNn???OoOoOo"
        "??RrRrRrSsSsSs??TtTtTtUuUuUuUuUuUuWwYy?ZzZz???";
    static_assert(kLatinExtendedA.size() == 0x80);
    if (c >= 0x100 && c < 0x180 && kLatinExtendedA[c - 0x100] != '?')
        return kLatinExtendedA[c - 0x100];
    // Fullwidth forms of ASCII.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char(c - 0xFF01 + 0x21);
    if (c == 0x2010)
        return '-';
    if (c == 0x02BC)
        return '\'';
    return std::nullopt;
}

std::optional<char> western(wchar_t c, bool bestFit)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    if (const std::optional<char> special = westernSpecial(c))
        return special;
    return bestFit ? westernBestFit(c) : std::nullopt;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR narrow,
                        int capacity, LPCSTR defaultChar, BOOL *usedDefaultChar)
{
    if (!text || capacity < 0 || (capacity > 0 && !narrow)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring_view wide(text, length < 0 ? std::char_traits<wchar_t>::length(text) + 1
                                                  : size_t(length));
    std::string result;
    bool usedDefault = false;
    if (codePage == CP_UTF8) {
        result = toUtf8(wide);
        if (result.empty() && !wide.empty()) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else if (codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == kWesternCodePage) {
        for (const wchar_t c : wide) {
            const std::optional<char> byte = western(c, !(flags & WC_NO_BEST_FIT_CHARS));
            usedDefault = usedDefault || !byte;
            result += byte ? *byte : defaultChar ? *defaultChar : '?';
        }
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault;
    if (capacity == 0)
        return int(result.size());
    if (result.size() > size_t(capacity)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::ranges::copy(result, narrow);
    return int(result.size());
}
