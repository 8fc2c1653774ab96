/*
 * Draws random AES keys and encrypts with AES-256 in CBC mode into Base64 text. The methods share
 * no state: the caller carries the key and the IV, and the IV is not part of the output.
 */
#include "tsulite/crypto/kaesencrypt.h"

#include "tsulite/crypto/opensslbytes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

using tsulite::bytesOf;

bool KAesEncrypt::generateAesKey(int length, QByteArray &key)
{
    key.resize(length);
    return length > 0 && RAND_priv_bytes(bytesOf(key), length) == 1;
}

bool KAesEncrypt::aesEncryptCBCMode(const QByteArray &key, const QByteArray &iv,
                                    const QByteArray &plain, QString &cipherText)
{
    const EVP_CIPHER *aes = EVP_aes_256_cbc();
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owner(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    EVP_CIPHER_CTX *context = owner.get();
    if (!context || key.size() != EVP_CIPHER_get_key_length(aes) || iv.size() != kBlockSize)
        return false;

    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes become 32 in a buffer of
    // 36, and 16 become 32 in one of 32.
    QByteArray cipher(plain.size() + kBlockSize, 0);
    int head = 0;
    int tail = 0;
    if (EVP_EncryptInit_ex(context, aes, nullptr, bytesOf(key), bytesOf(iv)) != 1
        || EVP_EncryptUpdate(context, bytesOf(cipher), &head, bytesOf(plain), plain.size()) != 1
        || EVP_EncryptFinal_ex(context, bytesOf(cipher) + head, &tail) != 1)
        return false;
    cipherText = cipher.left(head + tail).toBase64();
    return true;
}
