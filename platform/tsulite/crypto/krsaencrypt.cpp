/*
 * Encrypts a small piece of data with a public RSA key: the Base64 text is decoded, parsed into a
 * key and used once, and `cipherText` is written only on success.
 */
#include "tsulite/crypto/krsaencrypt.h"

#include "tsulite/crypto/opensslbytes.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

using tsulite::bytesOf;

bool KRsaEncrypt::rsaEncrypt(const QString &publicKey, const QByteArray &plain, QString &cipherText)
{
    const QByteArray der = QByteArray::fromBase64(publicKey.toLatin1());
    const uchar *cursor = bytesOf(der);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_PUBKEY(nullptr, &cursor, der.size()), EVP_PKEY_free);
    if (!key)
        return false;

    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> owner(
        EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY_CTX *context = owner.get();
    // The result is as long as the modulus. OAEP with SHA-256 takes 66 bytes of it, so a 2048-bit
    // key fits at most 190 bytes, and a longer `plain` fails.
    QByteArray cipher(EVP_PKEY_get_size(key.get()), 0);
    size_t size = cipher.size();
    if (!context || EVP_PKEY_encrypt_init(context) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) <= 0
        || EVP_PKEY_CTX_set_rsa_oaep_md(context, EVP_sha256()) <= 0
        || EVP_PKEY_encrypt(context, bytesOf(cipher), &size, bytesOf(plain), plain.size()) <= 0)
        return false;
    cipherText = cipher.left(int(size)).toBase64();
    return true;
}
