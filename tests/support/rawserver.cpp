#include "tests/support/rawserver.h"

#include <QTcpSocket>
#include <QTimer>

RawServer::RawServer()
{
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_connections << socket;
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { serve(*socket); });
            if (m_atOnce) {
                socket->write(*m_atOnce);
                socket->disconnectFromHost();
            }
        }
    });
}

QString RawServer::url(const QString &path) const
{
    return "http://127.0.0.1:" + QString::number(m_server.serverPort()) + path;
}

void RawServer::closeAll()
{
    for (QTcpSocket *socket : std::as_const(m_connections))
        socket->disconnectFromHost();
}

int RawServer::openConnections() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(), [](QTcpSocket *socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void RawServer::serve(QTcpSocket &socket)
{
    QByteArray &pending = m_pending[&socket];
    pending += socket.readAll();
    for (int end; (end = pending.indexOf("\r\n\r\n")) >= 0;) {
        pending.remove(0, end + 4);
        m_requestConnections << int(m_connections.indexOf(&socket));
        if (m_trickle && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(m_trickle->first);
            auto *drop = new QTimer(&socket);
            QObject::connect(drop, &QTimer::timeout, &socket, [&socket] { socket.write("n"); });
            drop->start(m_trickle->second);
            continue;
        }
        if (m_answers.isEmpty() || socket.state() != QAbstractSocket::ConnectedState)
            continue;
        const Answer answer = m_answers.takeFirst();
        socket.write(answer.bytes);
        if (answer.thenClose)
            socket.disconnectFromHost();
    }
}
