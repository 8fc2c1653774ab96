#pragma once

#include <windows.h>

using HCRYPTPROV = std::uintptr_t;
using HCRYPTHASH = std::uintptr_t;
using HCRYPTKEY = std::uintptr_t;
using HCERTSTORE = void *;
using HCRYPTMSG = void *;
using PCCERT_CONTEXT = const struct CERT_CONTEXT *;

inline constexpr DWORD PROV_RSA_AES = 24;
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;
inline constexpr UINT CALG_SHA_256 = 0x800C;
inline constexpr DWORD HP_HASHVAL = 2;

inline constexpr DWORD X509_ASN_ENCODING = 1;
inline constexpr DWORD PKCS_7_ASN_ENCODING = 0x10000;
inline constexpr DWORD CERT_QUERY_OBJECT_FILE = 1;
inline constexpr DWORD CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED = 0x400;
inline constexpr DWORD CERT_QUERY_FORMAT_FLAG_ALL = 0xE;
inline constexpr DWORD CMSG_SIGNER_INFO_PARAM = 6;
inline constexpr DWORD CERT_FIND_SUBJECT_CERT = 0xB0000;
inline constexpr DWORD CERT_NAME_SIMPLE_DISPLAY_TYPE = 4;

struct CRYPT_DATA_BLOB
{
    DWORD cbData;
    BYTE *pbData;
};

struct CMSG_SIGNER_INFO
{
    DWORD dwVersion;
    CRYPT_DATA_BLOB Issuer;
    CRYPT_DATA_BLOB SerialNumber;
};

struct CERT_INFO
{
    DWORD dwVersion;
    CRYPT_DATA_BLOB SerialNumber;
    CRYPT_DATA_BLOB Issuer;
};

extern "C" {

BOOL CryptAcquireContextW(HCRYPTPROV *provider, LPCWSTR container, LPCWSTR providerName, DWORD type,
                          DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);
/// Only SHA-256.
BOOL CryptCreateHash(HCRYPTPROV provider, UINT algorithm, HCRYPTKEY key, DWORD flags,
                     HCRYPTHASH *hash);
BOOL CryptHashData(HCRYPTHASH hash, const BYTE *data, DWORD size, DWORD flags);
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD parameter, BYTE *data, DWORD *size, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);

/// Only finds the signature that is embedded in a PE file. It verifies nothing.
BOOL CryptQueryObject(DWORD objectType, const void *object, DWORD contentTypes, DWORD formats,
                      DWORD flags, DWORD *encoding, DWORD *contentType, DWORD *format,
                      HCERTSTORE *store, HCRYPTMSG *message, const void **context);
BOOL CryptMsgGetParam(HCRYPTMSG message, DWORD parameter, DWORD index, void *data, DWORD *size);
BOOL CryptMsgClose(HCRYPTMSG message);
PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD encoding, DWORD flags,
                                          DWORD findType, const void *wanted,
                                          PCCERT_CONTEXT previous);
DWORD CertGetNameStringW(PCCERT_CONTEXT certificate, DWORD type, DWORD flags, void *typeParameter,
                         LPWSTR name, DWORD capacity);
BOOL CertFreeCertificateContext(PCCERT_CONTEXT certificate);
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);
}
