#include "win32/registry.h"

#include "win32/binary.h"
#include "win32/processes.h"
#include "win32/texts.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace win32;

struct KeyHandle
{
    std::string hiveFile;
    std::wstring path;
};

namespace {

struct IgnoringCase
{
    bool operator()(const std::wstring &a, const std::wstring &b) const
    {
        return lowerCase(a) < lowerCase(b);
    }
};

using Values = std::map<std::wstring, std::wstring, IgnoringCase>;
using Hive = std::map<std::wstring, Values, IgnoringCase>;

Hive readHive(const std::string &file)
{
    Hive hive;
    std::ifstream in(file);
    Values *values = nullptr;
    for (std::string bytes; std::getline(in, bytes);) {
        const std::wstring line = fromUtf8(bytes);
        const size_t equals = line.find(L'=');
        if (line.starts_with(L'[') && line.ends_with(L']'))
            values = &hive[line.substr(1, line.size() - 2)];
        else if (values && equals != line.npos)
            (*values)[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return hive;
}

bool writeHive(const std::string &file, const Hive &hive)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    std::ostringstream out;
    for (const auto &[path, values] : hive) {
        out << '[' << toUtf8(path) << "]\n";
        for (const auto &[name, text] : values)
            out << toUtf8(name) << '=' << toUtf8(text) << '\n';
    }
    return replaceWholeFile(file, out.view());
}

KeyHandle subKey(HKEY parent, const std::wstring &path)
{
    if (parent == HKEY_LOCAL_MACHINE)
        return {profilePath("registry/machine.ini"), path};
    if (parent == HKEY_CURRENT_USER)
        return {profilePath("registry/user.ini"), path};
    return {parent->hiveFile, parent->path.empty() ? path : parent->path + L'\\' + path};
}

} // namespace

std::wstring win32::machineValue(const std::wstring &keyPath, const std::wstring &name)
{
    return readHive(subKey(HKEY_LOCAL_MACHINE, keyPath).hiveFile)[keyPath][name];
}

LSTATUS RegOpenKeyExW(HKEY parent, LPCWSTR path, DWORD /*options*/, DWORD /*access*/, HKEY *key)
{
    const KeyHandle wanted = subKey(parent, path);
    if (!readHive(wanted.hiveFile).contains(wanted.path))
        return ERROR_FILE_NOT_FOUND;
    *key = new KeyHandle(wanted);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY parent, LPCWSTR path, DWORD, LPWSTR, DWORD, DWORD, void *, HKEY *key,
                        DWORD *)
{
    // The key reaches the file with its first value.
    *key = new KeyHandle(subKey(parent, path));
    return ERROR_SUCCESS;
}

LSTATUS RegOpenCurrentUser(DWORD /*access*/, HKEY *key)
{
    *key = new KeyHandle(subKey(HKEY_CURRENT_USER, {}));
    if (const std::optional<uid_t> user = impersonatedUser())
        (*key)->hiveFile = profilePath("registry/user-" + std::to_string(*user) + ".ini");
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, DWORD * /*reserved*/, DWORD *type, BYTE *data,
                         DWORD *size)
{
    const Values values = readHive(key->hiveFile)[key->path];
    const auto value = values.find(name);
    if (value == values.end())
        return ERROR_FILE_NOT_FOUND;

    const DWORD capacity = *size;
    *size = DWORD((value->second.size() + 1) * sizeof(wchar_t));
    *type = REG_SZ;
    if (*size > capacity)
        return ERROR_MORE_DATA;
    std::memcpy(data, value->second.c_str(), *size);
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD /*type*/, const BYTE *data,
                       DWORD /*size*/)
{
    const std::wstring text = reinterpret_cast<LPCWSTR>(data);
    Hive hive = readHive(key->hiveFile);
    hive[key->path][name] = text;
    return text.find(L'\n') == text.npos && writeHive(key->hiveFile, hive) ? ERROR_SUCCESS
                                                                           : ERROR_ACCESS_DENIED;
}

LSTATUS RegCloseKey(HKEY key)
{
    delete key;
    return ERROR_SUCCESS;
}
