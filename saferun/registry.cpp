#include "saferun/registry.h"

#include "saferun/launchpaths.h"
#include "saferun/sessionuser.h"

#include <map>
#include <mutex>

using zeblite::product::ZEBRegInfo;

namespace saferun {
namespace {

ZEBRegInfo defaultRegInfo()
{
    return {ZEBRegInfo::CurrentUser, L"Velmora", L"quelmcloud", {L"usercenter", L"funcRegSw"}};
}

std::wstring regInfoKeyPath(const ZEBRegInfo &place)
{
    std::wstring path = L"SOFTWARE\\" + place.company + L'\\' + place.product;
    for (const std::wstring &subKey : place.subKeys)
        path += L'\\' + subKey;
    return path;
}

std::wstring regInfoOrderKey(const ZEBRegInfo &place)
{
    return L'/' + std::to_wstring(int(place.rootKind)) + L'/' + regInfoKeyPath(place);
}

bool readProductBool(const std::wstring &name, bool defaultValue, const ZEBRegInfo &place)
{
    HKEY hive = place.rootKind == ZEBRegInfo::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    std::wstring text;
    if (FAILED(queryRegString(hive, regInfoKeyPath(place), name.c_str(), text)) || text.empty())
        return defaultValue;
    return isOneOf(text, {L"true", L"1"});
}

} // namespace

HRESULT queryRegString(HKEY hive, const std::wstring &key, const wchar_t *name, std::wstring &text)
{
    HKEY open = nullptr;
    const auto opens = [&](DWORD view) {
        return RegOpenKeyExW(hive, key.c_str(), 0, KEY_READ | view, &open) == ERROR_SUCCESS;
    };
    if (!hive || !(opens(0) || opens(KEY_WOW64_64KEY) || opens(KEY_WOW64_32KEY)))
        return E_FAIL;

    wchar_t value[MAX_PATH + 1] = {}; // A stored text need not end in a zero.
    DWORD size = MAX_PATH * sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(open, name, nullptr, &type, reinterpret_cast<BYTE *>(value), &size);
    RegCloseKey(open);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return E_FAIL;
    text = value;
    return S_OK;
}

std::wstring readRegString(const wchar_t *key, const wchar_t *name, bool asSessionUser)
{
    std::wstring text;
    queryRegString(asSessionUser ? openCurrentUserHive() : HKEY_CURRENT_USER, key, name, text);
    if (text.empty())
        queryRegString(HKEY_LOCAL_MACHINE, key, name, text);
    return text;
}

bool storeRegString(HKEY hive, const wchar_t *key, const wchar_t *name, const std::wstring &text)
{
    HKEY open = nullptr;
    if (!hive
        || RegCreateKeyExW(hive, key, 0, nullptr, 0, KEY_WRITE, nullptr, &open, nullptr)
               != ERROR_SUCCESS)
        return false;
    const LSTATUS status =
        RegSetValueExW(open, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(open);
    return status == ERROR_SUCCESS;
}

bool getProductRegBool(const std::wstring &name, bool defaultValue, const ZEBRegInfo &place)
{
    static std::mutex mutex;
    static std::map<std::pair<std::wstring, std::wstring>, bool> cache;
    const std::pair cacheKey(regInfoOrderKey(place), name);

    std::unique_lock lock(mutex);
    if (const auto known = cache.find(cacheKey); known != cache.end())
        return known->second;
    lock.unlock();

    const bool isComplete = !place.company.empty() && !place.product.empty();
    const bool value = readProductBool(name, defaultValue, isComplete ? place : defaultRegInfo());
    lock.lock();
    return cache[cacheKey] = value;
}

} // namespace saferun
