#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>

/// What a `KHttpTransfer` asks for.
struct KHttpRequest
{
    /// Which redirects a transfer follows: to no address less safe (never from https to http), or
    /// to the same origin alone, for a request that carries credentials of that origin.
    enum class Redirects { NoLessSafe, SameOrigin };

    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Redirects redirects = Redirects::NoLessSafe;
    /// Cookies that the answers set go with the transfer's later requests, and nowhere else.
    bool keepsCookies = false;
    /// How long the transfer may go without a byte arriving or leaving; 0 for ever.
    int stallTimeoutMs = 60000;
};

/// One HTTP request and its answer, on the event loop of the thread that makes it.
///
/// It knows where the body ends: at the last chunk, at the stated length, or, for an answer with
/// neither, at the close of the connection. A body that stops before that, a malformed chunk and an
/// encoding that does not come to its end all fail the transfer. The body reaches the sink decoded
/// (see `KBodyDecoder`) and in bounded pieces, as fast as the sink takes it: nothing of it piles
/// up in memory. Redirects are followed, the bodies of the redirects themselves are not given.
class KHttpTransfer : public QObject
{
    Q_OBJECT

public:
    /// Takes a piece of the body; false ends the transfer with `isSinkFailure`. It must not delete
    /// the transfer.
    using Sink = std::function<bool(const QByteArray &)>;

    KHttpTransfer(const KHttpRequest &request, Sink sink, QObject *parent = nullptr);
    /// Stops a transfer that runs.
    ~KHttpTransfer() override;

    /// `finished` comes later, never from within.
    void start();

    /// Of the answer at hand, once its headers have come: the last one after redirects.
    int httpStatus() const { return m_status; }
    QByteArray header(const QByteArray &name) const;
    QByteArray reasonPhrase() const { return m_reason; }
    QUrl url() const { return m_url; }

    /// Once finished.
    QNetworkReply::NetworkError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    bool isSinkFailure() const { return m_sinkFailed; }

signals:
    /// Exactly once, from the event loop; the receiver may delete the transfer.
    void finished();

private:
    class Curl;

    bool take(const QByteArray &data);
    /// Hands what has gathered to the sink; false when that or the decoding failed.
    bool passOn();
    void takeHeader(const QByteArray &line);
    void progressed(qint64 bytes);
    /// From curl's report that the request is done.
    void done(int curlCode);
    void followRedirect();
    void fail(QNetworkReply::NetworkError error, const QString &text);
    void end();

    KHttpRequest m_request;
    Sink m_sink;
    std::unique_ptr<Curl> m_curl;
    QUrl m_url;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::unique_ptr<class KBodyDecoder> m_decoder;
    QByteArray m_gathered;
    bool m_hasBody = false;
    int m_redirects = 0;
    qint64 m_progress = -1;
    QElapsedTimer m_sinceProgress;
    class QTimer *m_stall = nullptr;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
    bool m_sinkFailed = false;
    bool m_ended = false;
};
