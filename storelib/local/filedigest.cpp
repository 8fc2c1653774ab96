#include "storelib/local/filedigest.h"

#include <QCryptographicHash>
#include <QFileInfo>

bool fileMd5Hex(const QString &path, QString &digest)
{
    constexpr qint64 kMaxSize = 5 << 20;
    const QFileInfo info(path);
    if (info.size() > kMaxSize)
        return false;

    // A device or a pipe has no size, and reading it might never end.
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    const bool wasRead = info.isFile() && file.open(QIODevice::ReadOnly) && hash.addData(&file);
    digest = wasRead ? QString(hash.result().toHex()) : QString();
    return true;
}
