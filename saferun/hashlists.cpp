/*
 * Decides whether a file is listed by computing its SHA-256 digest and looking it up in a set read
 * from list files below a root folder. Both the hashing and the reading of the lists go through
 * readChunks. The set is shared by the whole process under a mutex, and a call that finds it empty
 * fills it.
 */
#include "saferun/hashlists.h"

#include "saferun/handles.h"
#include "saferun/library.h"

#include <wincrypt.h>

#include <mutex>
#include <set>
#include <sstream>

namespace saferun {
namespace {

/// Hands the file to `consume` in chunks. False when it, or `consume`, fails.
template<class Consumer>
bool readChunks(const std::wstring &path, Consumer consume)
{
    const Handle file = openForReading(path);
    BYTE chunk[4096];
    DWORD size = 0;
    while (file && ReadFile(file.get(), chunk, sizeof chunk, &size, nullptr)) {
        // A successful read of no bytes is the end of the file. A file that did not open never
        // enters the loop and ends in false.
        if (size == 0)
            return true;
        if (!consume(chunk, size))
            break;
    }
    return false;
}

/// A line is a digest, or a file name, a semicolon and a digest.
void loadHashListFile(const std::wstring &path, std::set<std::string> &digests)
{
    std::stringstream text;
    readChunks(path, [&text](const BYTE *chunk, DWORD size) {
        return bool(text.write(reinterpret_cast<const char *>(chunk), size));
    });
    for (std::string line; std::getline(text, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        // Without a semicolon find gives npos, and npos + 1 wraps to 0, so the whole line is the
        // digest; "a.dll;3f" gives "3f".
        const std::string digest = line.substr(line.find(';') + 1);
        // No empty digest may enter the set: it would match every file that could not be hashed.
        if (!line.starts_with(';') && !digest.empty())
            digests.insert(digest);
    }
}

void logHashInvalid(const std::wstring &message)
{
    static const auto log =
        exportOf<void(LPCWSTR, LPCWSTR, LPCWSTR)>(GetModuleHandleW(L"tsulite.dll"), "_tsu_log_msg");
    if (log)
        log(L"Error", L"HashVerify", message.c_str());
}

} // namespace

std::string sha256HexOfFile(const std::wstring &path)
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return {};

    std::string hex;
    HCRYPTHASH hash = 0;
    if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
        const auto add = [hash](const BYTE *chunk, DWORD size) {
            return CryptHashData(hash, chunk, size, 0);
        };
        BYTE digest[32];
        DWORD size = sizeof digest;
        if (readChunks(path, add) && CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
            constexpr char kDigits[] = "0123456789abcdef";
            // The high half goes first: 0x3F adds "3f".
            for (const BYTE byte : digest)
                hex += {kDigits[byte >> 4], kDigits[byte & 0xF]};
        }
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    return hex;
}

bool loadHashLists(const std::wstring &path, const std::wstring &root)
{
    if (root.empty())
        return false;

    static std::mutex guard;
    static std::set<std::string> digests;
    // Hashed before the lock is taken, so that a large file holds up no other caller.
    const std::string digest = sha256HexOfFile(path);
    {
        const std::lock_guard lock(guard);
        if (digests.empty()) {
            for (const wchar_t *list :
                 {L"/suite6/data/verify_hash.dat", L"/suite6/data/verify_oem_hash.dat",
                  L"/suite6/cfgs/repsvrsecurity.dat"})
                loadHashListFile(root + list, digests);
        }
        if (digests.contains(digest))
            return true;
    }
    logHashInvalid(path + L" Hash is invalid");
    return false;
}

} // namespace saferun
