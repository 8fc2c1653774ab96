#pragma once

#include <QString>

/// AES as the store's servers expect it.
class KAesEncrypt
{
public:
    static constexpr int kBlockSize = 16;

    static bool generateAesKey(int length, QByteArray &key);
    /// Takes a key of 32 bytes, pads as PKCS #7 does, and gives Base64 text.
    static bool aesEncryptCBCMode(const QByteArray &key, const QByteArray &iv,
                                  const QByteArray &plain, QString &cipherText);
};
