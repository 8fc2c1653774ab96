#include "win32/texts.h"

#include <algorithm>
#include <codecvt>
#include <cwctype>
#include <locale>

#include <locale.h>
#include <wctype.h>

namespace win32 {
namespace {

using Utf8 = std::wstring_convert<std::codecvt_utf8<wchar_t>>;
using Utf8To16 = std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>;

} // namespace

// What is not Unicode converts to the empty text, which names no file.

std::string toUtf8(std::wstring_view text)
{
    return Utf8("", L"").to_bytes(std::wstring(text));
}

std::wstring fromUtf8(std::string_view text)
{
    return Utf8("", L"").from_bytes(std::string(text));
}

std::u16string toUtf16(std::wstring_view text)
{
    return Utf8To16("", u"").from_bytes(toUtf8(text));
}

std::wstring fromUtf16(std::u16string_view text)
{
    return fromUtf8(Utf8To16("", u"").to_bytes(std::u16string(text)));
}

std::wstring lowerCase(std::wstring text)
{
    // Whatever locale the process has chosen: Windows ignores the case of every letter in a name.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    std::ranges::transform(text, text.begin(), [](wchar_t c) {
        return unicode ? towlower_l(wint_t(c), unicode) : std::towlower(wint_t(c));
    });
    return text;
}

std::wstring toWindowsPath(std::string_view path)
{
    std::wstring result = fromUtf8(path);
    std::ranges::replace(result, L'/', L'\\');
    return result;
}

std::string profilePath(const std::string &relativePath)
{
    const char *profile = std::getenv("VIREO_PROFILE");
    return profile ? profile + ('/' + relativePath) : std::string();
}

DWORD copyOut(const std::wstring &text, LPWSTR buffer, DWORD capacity)
{
    if (text.size() >= capacity)
        return DWORD(text.size() + 1);
    std::copy_n(text.c_str(), text.size() + 1, buffer);
    return DWORD(text.size());
}

} // namespace win32
