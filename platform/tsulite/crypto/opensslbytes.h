#pragma once

#include <QByteArray>

namespace tsulite {

// OpenSSL's bytes are unsigned.

inline uchar *bytesOf(QByteArray &array)
{
    return reinterpret_cast<uchar *>(array.data());
}

inline const uchar *bytesOf(const QByteArray &array)
{
    return reinterpret_cast<const uchar *>(array.constData());
}

} // namespace tsulite
