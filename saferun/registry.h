#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zeblite::product {

/// The place of a product's settings in the registry.
struct ZEBRegInfo
{
    enum RootKind : int { CurrentUser = 0, LocalMachine = 1 };

    RootKind rootKind = CurrentUser;
    std::wstring company;
    std::wstring product;
    std::vector<std::wstring> subKeys;
};

} // namespace zeblite::product

namespace saferun {

/// Looks in the plain view, then in the 64-bit and the 32-bit one.
HRESULT queryRegString(HKEY hive, const std::wstring &key, const wchar_t *name, std::wstring &text);
/// The user's value, or the machine's when that is missing or empty.
std::wstring readRegString(const wchar_t *key, const wchar_t *name, bool asSessionUser);
bool storeRegString(HKEY hive, const wchar_t *key, const wchar_t *name, const std::wstring &text);

/// Read once: a later change in the registry is not seen.
bool getProductRegBool(const std::wstring &name, bool defaultValue,
                       const zeblite::product::ZEBRegInfo &place);

} // namespace saferun
