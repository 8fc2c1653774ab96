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
    /// How long the transfer may go without a byte arriving or leaving, and, once the first one
    /// has come, how long it may move less than `KHttpTransfer::kMinBytesPerSecond` on average;
    /// 0 for ever.
    int stallTimeoutMs = 60000;
    /// The most that the decoded body of a success may come to, for a sink that keeps it in
    /// memory; 0 for no limit. Of other answers, the sink keeps what it will.
    qint64 maxBodySize = 0;
};

/// One HTTP request and its answer, on the event loop of the thread that makes it.
///
/// It knows where the body ends: at the last chunk, at the stated length, or, for an answer with
/// neither, at the close of the connection. A body that stops before that, a malformed chunk and an
/// encoding that does not come to its end all fail the transfer, and so does an answer whose
/// framing can be read in more than one way: lengths that differ or are no number, and a transfer
/// coding other than chunked. Fields that repeat count as one list; trailers are not headers. The
/// body reaches the sink decoded (see `KBodyDecoder`) and in bounded pieces, as fast as the sink
/// takes it: nothing of it piles up in memory. Redirects are followed, the bodies of the redirects
/// themselves are not given. Once a redirect leads to another origin, the request goes on without
/// the headers that its caller set, but for the encodings that it accepts.
///
/// A name that is still being resolved never holds up the end of a transfer.
class KHttpTransfer : public QObject
{
    Q_OBJECT

public:
    /// Takes a piece of the body; false ends the transfer with `isSinkFailure`. It must not delete
    /// the transfer.
    using Sink = std::function<bool(const QByteArray &)>;

    /// The slowest average rate at which a transfer goes on, over its stall time-out.
    static constexpr qint64 kMinBytesPerSecond = 1024;

    KHttpTransfer(const KHttpRequest &request, Sink sink, QObject *parent = nullptr);
    /// Stops a transfer that runs.
    ~KHttpTransfer() override;

    /// `finished` comes later, never from within.
    void start();

    /// Of the answer at hand, once its headers have come: the last one after redirects.
    int httpStatus() const { return m_status; }
    /// The values of every field of that name, in one list.
    QByteArray header(const QByteArray &name) const;
    QByteArray reasonPhrase() const { return m_reason; }
    QUrl url() const { return m_url; }

    /// Once finished.
    QNetworkReply::NetworkError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    bool isSinkFailure() const { return m_sinkFailed; }
    /// The decoded body has passed the request's limit.
    bool isBodyTooLarge() const;
    /// It moved too little for too long, though it never stalled.
    bool isTooSlow() const { return m_tooSlow; }

signals:
    /// Exactly once, from the event loop; the receiver may delete the transfer.
    void finished();

private:
    class Curl;

    /// Each of these takes what curl hands on, and lets no exception through curl or Qt: one that
    /// a sink throws, out of memory above all, is its failure.
    bool take(const QByteArray &data);
    /// Hands what has gathered to the sink; false when that or the decoding failed.
    bool passOn();
    bool takeHeader(const QByteArray &line);
    template<typename Step>
    bool guarded(Step step);

    qint64 bodyLimit() const;
    /// False when the answer's headers leave its framing unclear.
    bool checkFraming();
    void progressed(qint64 bytes);
    void startPace();
    void checkPace();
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
    bool m_headersEnded = false; ///< What follows are trailers.
    QString m_framingError;
    bool m_crossedOrigin = false;
    std::unique_ptr<class KBodyDecoder> m_decoder;
    QByteArray m_gathered;
    bool m_hasBody = false;
    int m_redirects = 0;
    qint64 m_progress = -1;
    QElapsedTimer m_sinceProgress;
    class QTimer *m_stall = nullptr;
    qint64 m_moved = 0; ///< Bytes, either way, headers included.
    qint64 m_movedAtPaceStart = -1;
    class QTimer *m_pace = nullptr;
    bool m_tooSlow = false;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
    bool m_sinkFailed = false;
    bool m_sinkThrew = false;
    bool m_ended = false;
};
