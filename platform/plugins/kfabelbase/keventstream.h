#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class KDownloadParams;

/// One open request whose reply is a stream of server-sent events. What waits for a reader, and
/// each line, is bounded by `tsulite::kMaxEventStreamData`; beyond it the stream fails. Each line
/// and each event that waits counts against it beside its text, an empty one too.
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
    void takeEvents();
    void deliver();
    void fail(QNetworkReply::NetworkError error);
    QNetworkReply::NetworkError error() const;

    QNetworkAccessManager m_network;
    QNetworkReply *m_reply;
    QTimer m_firstByteTimer;
    std::function<void(const QVariantMap &)> m_reader;
    QStringList m_events;    ///< Those that wait for a reader.
    QStringList m_dataLines; ///< Of the event that has not ended yet.
    qint64 m_waiting = 0;    ///< What both cost, in UTF-16 units.
    QNetworkReply::NetworkError m_failure = QNetworkReply::NoError;
};
