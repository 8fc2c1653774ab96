#pragma once

#include <QNetworkAccessManager>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class KDownloadParams;

/// One open request whose reply is a stream of server-sent events.
class KEventStream : public QObject
{
    Q_OBJECT

public:
    KEventStream(const KDownloadParams &params, QObject *parent);

    /// Takes the place of an earlier reader.
    void read(std::function<void(const QVariantMap &batch)> reader);
    /// Ends the request and deletes the stream.
    void close();

private:
    void deliver();

    QNetworkAccessManager m_network;
    QNetworkReply *m_reply;
    QTimer m_firstByteTimer;
    std::function<void(const QVariantMap &)> m_reader;
    QStringList m_dataLines; ///< Of the event that has not ended yet.
};
