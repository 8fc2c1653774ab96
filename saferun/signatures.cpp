#include "saferun/signatures.h"

#include "saferun/installinfo.h"
#include "saferun/library.h"
#include "saferun/registry.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

namespace saferun {
namespace {

PCCERT_CONTEXT findSignerCertificate(HCERTSTORE store, HCRYPTMSG message)
{
    DWORD size = 0;
    if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size))
        return nullptr;
    std::vector<BYTE> buffer(size);
    if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size))
        return nullptr;

    const auto *signer = reinterpret_cast<const CMSG_SIGNER_INFO *>(buffer.data());
    CERT_INFO wanted{};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    return CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                      CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
}

} // namespace

bool winVerifyTrustFile(const std::wstring &path)
{
    if (path.empty())
        return false;
    // Every version of Windows since XP verifies with this function, so every version is asked.
    static const Library library = loadSystemLibrary(L"wintrust.dll");
    static const auto verify = exportOf<decltype(WinVerifyTrust)>(library.get(), "WinVerifyTrust");
    if (!verify)
        return false;

    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA request{};
    request.cbStruct = sizeof request;
    request.dwUIChoice = WTD_UI_NONE;
    request.fdwRevocationChecks = WTD_REVOKE_NONE;
    request.dwUnionChoice = WTD_CHOICE_FILE;
    request.pFile = &file;
    request.dwStateAction = WTD_STATEACTION_VERIFY;
    request.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG verdict = verify(nullptr, &action, &request);
    request.dwStateAction = WTD_STATEACTION_CLOSE;
    verify(nullptr, &action, &request);
    return verdict == ERROR_SUCCESS;
}

bool getSignerName(const std::wstring &path, std::wstring &name)
{
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(),
                          CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED, CERT_QUERY_FORMAT_FLAG_ALL, 0,
                          nullptr, nullptr, nullptr, &store, &message, nullptr))
        return false;

    name.clear();
    if (PCCERT_CONTEXT certificate = findSignerCertificate(store, message)) {
        const DWORD size =
            CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
        name.resize(size);
        CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(),
                           size);
        name.resize(size > 0 ? size - 1 : 0);
        CertFreeCertificateContext(certificate);
    }
    CertCloseStore(store, 0);
    CryptMsgClose(message);
    return !name.empty();
}

bool isSignedByMaker(const std::wstring &path)
{
    std::wstring signer;
    if (!getSignerName(path, signer))
        return false;
    for (const wchar_t *setting : {L"SignerName", L"SignerNameAlt"}) {
        std::wstring maker;
        if (SUCCEEDED(queryRegString(HKEY_LOCAL_MACHINE, kCommonKey, setting, maker))
            && signer == maker)
            return true;
    }
    return false;
}

} // namespace saferun
