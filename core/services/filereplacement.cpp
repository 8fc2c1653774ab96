/*
 * Writes through `QSaveFile`, which fills a temporary file and puts it in the target's place on
 * commit, and checks names meant for a folder.
 */
#include "core/services/filereplacement.h"

#include <QFile>
#include <QSaveFile>

bool replaceFileByCopying(const QString &source, const QString &target)
{
    constexpr qint64 kChunkSize = 1 << 20;
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunkSize);
        // An empty chunk before the end means that reading failed. Returning without a commit
        // drops the temporary file and leaves the target untouched.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return out.flush() && out.commit();
}

bool replaceFileContent(const QString &target, const QByteArray &content)
{
    QSaveFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size() && out.flush()
           && out.commit();
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/')
           && !name.contains('\\') && !name.contains(QChar::Null);
}
