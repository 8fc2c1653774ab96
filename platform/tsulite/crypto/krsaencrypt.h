#pragma once

#include <QString>

/// RSA as the store's servers expect it.
class KRsaEncrypt
{
public:
    /// The key is a DER SubjectPublicKeyInfo in Base64. Pads with OAEP and SHA-256, and gives
    /// Base64 text.
    static bool rsaEncrypt(const QString &publicKey, const QByteArray &plain, QString &cipherText);
};
