#pragma once

#include <QByteArrayList>
#include <QString>

class QIODevice;

// How much a page's script object takes from the network on a page's behalf. Beyond these limits
// a request or a stream fails, instead of growing the process without end.

namespace tsulite {

/// The longest line of a stream of server-sent events, without its end; also the most of a
/// stream's data that may wait for its reader.
constexpr qint64 kMaxEventStreamData = 1 << 20;

/// The largest body of a page's HTTP request, as received and after inflation. A JSON body is
/// parsed, which takes about twenty times its size at worst, so it has a lower limit than a text,
/// which is only as large as the script channel can carry.
qint64 maxReplySize(const QString &type);

/// The most requests and event streams that one page may have open at once. A further one fails
/// at once.
constexpr int kMostPageRequests = 32;

/// The most that the replies of one page's requests in flight may hold together: twice the largest
/// body, so that one of those leaves room for others. A reply that would take the page beyond it
/// fails as a body beyond its own limit does.
qint64 maxPageReplyData();

/// Takes the whole lines that `device` holds, with their ends. False once a line, whole or still
/// waiting for its end, is longer than `kMaxEventStreamData`; the lines before it are taken.
bool takeEventLines(QIODevice &device, QByteArrayList &lines);

} // namespace tsulite
