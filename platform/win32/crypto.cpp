// Hashes and Authenticode signatures, on OpenSSL.

#include "win32/binary.h"
#include "win32/texts.h"

#include <wincrypt.h>
#include <wintrust.h>

#include <openssl/pkcs7.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>

using namespace win32;

namespace {

// The release function is a template argument, so the deleter has no state and an Owned pointer is
// as small as a raw one.
template<auto release>
struct Releaser
{
    void operator()(auto *object) const { release(object); }
};

template<class Type, auto release>
using Owned = std::unique_ptr<Type, Releaser<release>>;

using Signature = Owned<PKCS7, PKCS7_free>;

// Both members are empty when no usable signature was found, so callers test `signature` before
// they look at the bytes.
struct SignedFile
{
    Signature signature;
    std::string coveredBytes; ///< The file without its checksum and without the signature.
};

const unsigned char *unsignedData(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.data());
}

std::string_view contentOf(const ASN1_STRING *string)
{
    return {reinterpret_cast<const char *>(string->data), size_t(string->length)};
}

/// Without a signature when the file has none, or is damaged.
SignedFile readSignedFile(LPCWSTR path)
try {
    constexpr size_t kCertificateHeaderSize = 8;
    std::string file = readWholeFile(path);
    const PeImage image(file);
    const size_t entry = image.entryOffset(PeImage::Certificates);
    const size_t checksum = image.checksumOffset();
    const size_t start = readAt<DWORD>(file, entry);
    const size_t size = readAt<DWORD>(file, entry + 4);
    // An unsigned file has zeros in the entry and fails the first test. With the entry at 0x128, a
    // start of 0x2000 and a size of 0x600 pass only in a file of exactly 0x2600 bytes.
    if (start < entry + 8 || start + size != file.size()) // Nothing may hide behind the signature.
        return {};

    // `substr` throws when fewer than eight bytes follow `start`, and the handler below turns that
    // into "no signature".
    const std::string_view der = std::string_view(file).substr(start + kCertificateHeaderSize);
    const unsigned char *cursor = unsignedData(der);
    // Parsing copies what it needs out of `file`, so the text can be cut up afterwards without
    // harm to the signature.
    Signature signature(d2i_PKCS7(nullptr, &cursor, long(der.size())));
    if (!signature || !PKCS7_type_is_signed(signature) || !signature->d.sign)
        return {};
    // The cuts run from the back to the front so that each offset still holds when its turn comes.
    // With the checksum at 0xD8 and the entry at 0x128, cutting the checksum first would move the
    // entry to 0x124.
    return {std::move(signature), file.erase(start).erase(entry, 8).erase(checksum, 4)};
} catch (const std::out_of_range &) {
    return {};
}

/// The content of the first DER element, which is taken off `der`. Empty when there is none.
std::string_view takeElement(std::string_view &der)
{
    // For the bytes 30 03 02 01 05 the header takes two, the result is 02 01 05 and `der` ends up
    // empty. Both are views into the caller's memory; nothing is copied.
    const unsigned char *cursor = unsignedData(der);
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    // OpenSSL sets bit 0x80 in the result for a malformed header. `der` is cleared too, so a
    // further call finds nothing either.
    if (ASN1_get_object(&cursor, &length, &tag, &tagClass, long(der.size())) & 0x80)
        return der = {};
    der.remove_prefix(cursor - unsignedData(der));
    const std::string_view content = der.substr(0, length);
    der.remove_prefix(content.size());
    return content;
}

/// What was signed: a description of the file, followed by its digest.
std::string_view signedContent(const PKCS7 &signature)
{
    // Authenticode has a content type of its own, which OpenSSL doesn't know and therefore keeps
    // as "other".
    const ASN1_TYPE *content = PKCS7_type_is_other(signature.d.sign->contents)
                                   ? signature.d.sign->contents->d.other
                                   : nullptr;
    if (!content || content->type != V_ASN1_SEQUENCE)
        return {};
    // The outer tag and length come off because a PKCS #7 digest covers only the content inside
    // them. The view points into the signature and lives no longer than it.
    std::string_view der = contentOf(content->value.sequence);
    return takeElement(der);
}

// Skips the description and reads the second element, the digest with its algorithm. `content` is
// a copy of the view, so the caller still has the whole of it for `isTrusted`.
bool digestMatches(std::string_view content, const std::string &coveredBytes)
{
    takeElement(content);
    const unsigned char *cursor = unsignedData(content);
    // X509_SIG has the same layout as the DigestInfo that Authenticode stores: an algorithm, then
    // an octet string.
    const Owned<X509_SIG, X509_SIG_free> info(d2i_X509_SIG(nullptr, &cursor, long(content.size())));
    if (!info)
        return false;
    const X509_ALGOR *algorithm = nullptr;
    const ASN1_OCTET_STRING *expected = nullptr;
    X509_SIG_get0(info.get(), &algorithm, &expected);

    // The file itself names the algorithm; one that OpenSSL doesn't know gives null, which counts
    // as a mismatch. The comparison below includes the length, so a shortened digest doesn't match
    // either.
    const EVP_MD *kind = EVP_get_digestbyobj(algorithm->algorithm);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    return kind
           && EVP_Digest(coveredBytes.data(), coveredBytes.size(), digest, &size, kind, nullptr)
           && contentOf(expected) == std::string_view(reinterpret_cast<char *>(digest), size);
}

/// It stays the signature's.
X509 *firstSigner(PKCS7 *signature)
{
    // The stack answers null for an index that it lacks, so a signature without signers ends in a
    // null certificate.
    PKCS7_SIGNER_INFO *signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(signature), 0);
    return signer ? PKCS7_cert_from_signer_info(signature, signer) : nullptr;
}

// Checks the signature over `content` alone. That the content belongs to the file is for
// `digestMatches` to show, so a verdict needs both.
bool isTrusted(PKCS7 *signature, std::string_view content)
{
    const Owned<X509_STORE, X509_STORE_free> roots(X509_STORE_new());
    // The BIO reads `content` in place, so the signature that owns those bytes must outlive it.
    const Owned<BIO, BIO_free> data(BIO_new_mem_buf(content.data(), int(content.size())));
    X509 *signer = firstSigner(signature);
    // OpenSSL would ask for a certificate that signs mail.
    X509_STORE_set_purpose(roots.get(), X509_PURPOSE_ANY);
    // The tests run in order and stop at the first failure, so the roots are loaded only for a
    // signer that may sign code. OpenSSL reports every usage for a certificate without the
    // extension.
    return signer && (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN)
           && X509_STORE_load_file(roots.get(), profilePath("trusted-roots.pem").c_str()) == 1
           && PKCS7_verify(signature, nullptr, roots.get(), data.get(), nullptr, 0) == 1;
}

// A hash handle is the address of the OpenSSL context itself.
EVP_MD_CTX *toContext(HCRYPTHASH hash)
{
    return reinterpret_cast<EVP_MD_CTX *>(hash);
}

// A certificate handle is really an X509, so the fields of CERT_CONTEXT must not be read through
// it.
X509 *toCertificate(PCCERT_CONTEXT certificate)
{
    return reinterpret_cast<X509 *>(const_cast<CERT_CONTEXT *>(certificate));
}

} // namespace

// The handle is merely the provider's type. Nothing is allocated, which is why releasing it has
// nothing to do.
BOOL CryptAcquireContextW(HCRYPTPROV *provider, LPCWSTR, LPCWSTR, DWORD type, DWORD /*flags*/)
{
    *provider = type;
    return type == PROV_RSA_AES;
}

BOOL CryptReleaseContext(HCRYPTPROV /*provider*/, DWORD /*flags*/)
{
    return TRUE;
}

BOOL CryptCreateHash(HCRYPTPROV, UINT algorithm, HCRYPTKEY, DWORD /*flags*/, HCRYPTHASH *hash)
{
    // The context stays owned until the start has succeeded, so a refused algorithm leaks nothing.
    // After `release` it is the caller's, to be freed by `CryptDestroyHash`.
    Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    if (algorithm != CALG_SHA_256 || !EVP_DigestInit(context.get(), EVP_sha256()))
        return FALSE;
    *hash = reinterpret_cast<HCRYPTHASH>(context.release());
    return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE *data, DWORD size, DWORD /*flags*/)
{
    return EVP_DigestUpdate(toContext(hash), data, size);
}

// `size` holds the buffer's capacity on entry, at least 32 bytes, and the digest's length
// afterwards. Reading the value finishes the hash, so all data must have been added before.
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD parameter, BYTE *data, DWORD *size, DWORD /*flags*/)
{
    return parameter == HP_HASHVAL && *size >= SHA256_DIGEST_LENGTH
           && EVP_DigestFinal_ex(toContext(hash), data, size);
}

BOOL CryptDestroyHash(HCRYPTHASH hash)
{
    EVP_MD_CTX_free(toContext(hash));
    return TRUE;
}

LONG WinVerifyTrust(HWND /*window*/, GUID * /*action*/, void *data)
{
    const auto *request = static_cast<const WINTRUST_DATA *>(data);
    // No state is kept between calls, so closing has nothing to free.
    if (request->dwStateAction == WTD_STATEACTION_CLOSE)
        return ERROR_SUCCESS;

    // The verdicts build on each other: there is a signature, its digest fits this file, and a
    // trusted signer vouches for that digest. A damaged file is reported like an unsigned one.
    const SignedFile file = readSignedFile(request->pFile->pcwszFilePath);
    if (!file.signature)
        return TRUST_E_NOSIGNATURE;
    const std::string_view content = signedContent(*file.signature);
    if (!digestMatches(content, file.coveredBytes))
        return TRUST_E_BAD_DIGEST;
    return isTrusted(file.signature.get(), content) ? ERROR_SUCCESS : TRUST_E_SUBJECT_NOT_TRUSTED;
}

// A store and a message are each a copy of the whole signature.

BOOL CryptQueryObject(DWORD, const void *object, DWORD, DWORD, DWORD, DWORD *, DWORD *, DWORD *,
                      HCERTSTORE *store, HCRYPTMSG *message, const void **)
{
    // The object is always taken as a file path. On failure neither output is written. With two
    // copies, the store and the message can be closed in either order.
    Signature signature = readSignedFile(static_cast<LPCWSTR>(object)).signature;
    if (!signature)
        return FALSE;
    *store = PKCS7_dup(signature.get());
    *message = signature.release();
    return TRUE;
}

// Meant to be called twice: with null data to learn the size, then with a buffer of that size. An
// index past the last signer fails.
BOOL CryptMsgGetParam(HCRYPTMSG message, DWORD parameter, DWORD index, void *data, DWORD *size)
{
    const PKCS7_SIGNER_INFO *signer = sk_PKCS7_SIGNER_INFO_value(
        PKCS7_get_signer_info(static_cast<PKCS7 *>(message)), int(index));
    if (parameter != CMSG_SIGNER_INFO_PARAM || !signer)
        return FALSE;
    const PKCS7_ISSUER_AND_SERIAL &id = *signer->issuer_and_serial;
    // Without an output pointer these calls only measure the encoding.
    const int issuerSize = i2d_X509_NAME(id.issuer, nullptr);
    const int serialSize = i2d_ASN1_INTEGER(id.serial, nullptr);
    // Swaps the needed size in while keeping the caller's capacity. An issuer of 90 bytes and a
    // serial of 18 need 108 bytes beyond the structure.
    const DWORD capacity = std::exchange(*size, sizeof(CMSG_SIGNER_INFO) + issuerSize + serialSize);
    // The size has been reported by now: asking for it succeeds, a buffer that is too small fails.
    if (!data || capacity < *size)
        return !data;

    auto *info = static_cast<CMSG_SIGNER_INFO *>(data);
    // Both encodings follow the structure in the caller's buffer, and its pointers lead there, so
    // they are valid only as long as that buffer.
    auto *out = reinterpret_cast<BYTE *>(info + 1);
    *info = {1, {DWORD(issuerSize), out}, {DWORD(serialSize), out + issuerSize}};
    // Each call moves `out` past what it wrote, which puts the serial exactly where the structure
    // says it is.
    return i2d_X509_NAME(id.issuer, &out) > 0 && i2d_ASN1_INTEGER(id.serial, &out) > 0;
}

BOOL CryptMsgClose(HCRYPTMSG message)
{
    PKCS7_free(static_cast<PKCS7 *>(message));
    return TRUE;
}

// Whatever the find type, the search goes by issuer and serial number, in the DER form that
// `CryptMsgGetParam` delivers.
PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD, DWORD, DWORD /*findType*/,
                                          const void *wanted, PCCERT_CONTEXT)
{
    const auto *info = static_cast<const CERT_INFO *>(wanted);
    // The decoder advances the pointer that it is given, so it gets copies and the caller's
    // structure stays as it was.
    const BYTE *issuerDer = info->Issuer.pbData;
    const BYTE *serialDer = info->SerialNumber.pbData;
    const Owned<X509_NAME, X509_NAME_free> issuer(
        d2i_X509_NAME(nullptr, &issuerDer, info->Issuer.cbData));
    const Owned<ASN1_INTEGER, ASN1_INTEGER_free> serial(
        d2i_ASN1_INTEGER(nullptr, &serialDer, info->SerialNumber.cbData));
    if (!store || !issuer || !serial)
        return nullptr;
    X509 *found = X509_find_by_issuer_and_serial(static_cast<PKCS7 *>(store)->d.sign->cert,
                                                 issuer.get(), serial.get());
    // The extra reference lets the certificate outlive the store; `CertFreeCertificateContext`
    // gives it back.
    return found && X509_up_ref(found) ? reinterpret_cast<PCCERT_CONTEXT>(found) : nullptr;
}

namespace {

// A null value, an empty one and one that can't be converted all give an empty text.
std::wstring textOf(const ASN1_STRING *value)
{
    unsigned char *utf8 = nullptr;
    const int size = value ? ASN1_STRING_to_UTF8(&utf8, value) : 0;
    const std::wstring text =
        size > 0 ? fromUtf8({reinterpret_cast<char *>(utf8), size_t(size)}) : L"";
    // `utf8` is still null when nothing was converted, which OPENSSL_free accepts.
    OPENSSL_free(utf8);
    return text;
}

/// The first of these that the subject has, or else the alternative name's e-mail address, or
/// else its first entry.
std::wstring simpleDisplayName(X509 *certificate)
{
    const X509_NAME *subject = X509_get_subject_name(certificate);
    for (const int kind : {NID_commonName, NID_organizationalUnitName, NID_organizationName,
                           NID_pkcs9_emailAddress}) {
        // -1 starts the search at the first entry. A kind that is present ends the search, even if
        // its text turns out empty.
        if (const int index = X509_NAME_get_index_by_NID(subject, kind, -1); index >= 0)
            return textOf(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    }
    const Owned<GENERAL_NAMES, GENERAL_NAMES_free> names(static_cast<GENERAL_NAMES *>(
        X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    const GENERAL_NAME *chosen = nullptr;
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names.get(), i);
        // The first DNS name or URI is held until an e-mail address replaces it: of DNS, URI,
        // e-mail, the last one wins.
        if (name->type == GEN_EMAIL
            || (!chosen && (name->type == GEN_DNS || name->type == GEN_URI)))
            chosen = name;
        if (name->type == GEN_EMAIL)
            break;
    }
    // The three accepted types all store an IA5 string, so `d.ia5` is the valid member of the
    // union. Other types, such as IP addresses, are never chosen.
    return chosen ? textOf(chosen->d.ia5) : L"";
}

} // namespace

// The result counts the whole text and its terminator, whatever the capacity, so it is 1 for a
// certificate without a name.
DWORD CertGetNameStringW(PCCERT_CONTEXT certificate, DWORD /*type*/, DWORD, void *, LPWSTR name,
                         DWORD capacity)
{
    const std::wstring text = simpleDisplayName(toCertificate(certificate));
    copyOut(text, name, capacity);
    return DWORD(text.size() + 1);
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT certificate)
{
    X509_free(toCertificate(certificate));
    return TRUE;
}

// A store is a PKCS7 of its own, just like a message, so the same call frees it.
BOOL CertCloseStore(HCERTSTORE store, DWORD /*flags*/)
{
    return CryptMsgClose(store);
}
