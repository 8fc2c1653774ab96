#include "storelib/local/filedigest.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

constexpr qint64 kMaxSize = 5 << 20;
constexpr qint64 kChunkSize = 64 << 10;

} // namespace

bool fileMd5Hex(const QString &path, QString &digest)
{
    const QFileInfo info(path);
    if (info.size() > kMaxSize)
        return false;

    // A device or a pipe has no size, and reading it might never end. Some files of the kernel
    // report no size either and go on for far longer than their size says, so what is read counts.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        digest.clear();
        return true;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 total = 0;
    while (true) {
        const QByteArray chunk = file.read(std::min(kChunkSize, kMaxSize + 1 - total));
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (total > kMaxSize)
            return false;
        hash.addData(chunk);
    }
    digest = file.error() == QFile::NoError ? QString(hash.result().toHex()) : QString();
    return true;
}
