#pragma once

#include <QList>
#include <QMap>
#include <QTcpServer>

#include <optional>
#include <utility>

class QTcpSocket;

/// Speaks HTTP by hand on loopback, in the test's own thread, for replies that no library server
/// sends, and sees its connections close. Each request that arrives gets the next answer, on
/// whichever connection it came.
class RawServer
{
public:
    struct Answer
    {
        QByteArray bytes;
        bool thenClose = true;
    };

    RawServer();

    QString url(const QString &path) const;
    void answer(const QList<Answer> &answers) { m_answers += answers; }
    /// From now on every connection gets `bytes` as soon as it opens, before its request has
    /// arrived, and is closed: an answer that is already waiting when the request goes out.
    void answerEachConnectionAtOnce(const QByteArray &bytes) { m_atOnce = bytes; }
    /// From now on every request gets `head`, and then one byte of its body every `everyMs`, for as
    /// long as its connection stays open: never a stall, but hardly any progress.
    void trickle(const QByteArray &head, int everyMs) { m_trickle = {head, everyMs}; }

    /// Closes them from this side.
    void closeAll();
    int openConnections() const;
    int requestCount() const { return int(m_requestConnections.size()); }
    /// Counted from 0, in the order they were accepted.
    int connectionOfRequest(int request) const { return m_requestConnections.value(request, -1); }

private:
    void serve(QTcpSocket &socket);

    QTcpServer m_server;
    QList<QTcpSocket *> m_connections;
    QMap<QTcpSocket *, QByteArray> m_pending;
    QList<Answer> m_answers;
    std::optional<QByteArray> m_atOnce;
    std::optional<std::pair<QByteArray, int>> m_trickle;
    QList<int> m_requestConnections;
};
