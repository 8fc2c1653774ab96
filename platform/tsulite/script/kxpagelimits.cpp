/*
 * Sets the limits on reply data for a page and splits an event stream into lines, refusing one
 * that is too long.
 */
#include "tsulite/script/kxpagelimits.h"

#include "tsulite/script/kxscriptchannel.h"

#include <QIODevice>

#include <algorithm>

namespace tsulite {
namespace {

// 16 MiB, or 16777216 bytes.
constexpr qint64 kMaxJsonReplySize = 16 << 20;

/// Without the line end.
qint64 lineLength(const QByteArray &line)
{
    if (!line.endsWith('\n'))
        return line.size();
    // "data" with "\r\n" after it is 6 bytes long and counts as 4.
    return line.size() - (line.endsWith("\r\n") ? 2 : 1);
}

} // namespace

qint64 maxReplySize(const QString &type)
{
    return type == "json" ? kMaxJsonReplySize : KxScriptChannel::kMaxMessageLength;
}

qint64 maxPageReplyData()
{
    // Room for two replies of the larger limit, so at least 32 MiB.
    return 2 * std::max<qint64>(kMaxJsonReplySize, KxScriptChannel::kMaxMessageLength);
}

// Lines accepted before an overlong one stay in the list even when the result is false.
bool takeEventLines(QIODevice &device, QByteArrayList &lines)
{
    while (device.canReadLine()) {
        const QByteArray line = device.readLine();
        if (lineLength(line) > kMaxEventStreamData)
            return false;
        lines << line;
    }
    // A line without its end would wait here for ever.
    return device.bytesAvailable() <= kMaxEventStreamData;
}

} // namespace tsulite
