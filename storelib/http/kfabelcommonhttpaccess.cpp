#include "storelib/http/kfabelcommonhttpaccess.h"

#include "core/services/downloads.h"

#include <tsulite/script/kxpagelimits.h>

#include <QDateTime>

#define ZLIB_CONST
#include <zlib.h>

#include <array>

namespace {

constexpr int kChunkSize = 40960;
constexpr int kZlibFormat = MAX_WBITS;
constexpr int kRawFormat = -MAX_WBITS;

/// Answers zlib's last status, which is Z_STREAM_END only when `out` has been set.
int inflateAs(int format, const QByteArray &body, QByteArray &out, qint64 limit)
{
    z_stream stream{};
    stream.next_in = reinterpret_cast<const Bytef *>(body.constData());
    stream.avail_in = body.size();

    QByteArray inflated;
    std::array<char, kChunkSize> chunk;
    int status = inflateInit2(&stream, format);
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = kChunkSize;
        status = inflate(&stream, Z_NO_FLUSH);
        if (qint64(stream.total_out) > limit)
            status = Z_MEM_ERROR;
        else
            inflated.append(chunk.data(), kChunkSize - int(stream.avail_out));
    }
    inflateEnd(&stream);

    if (status == Z_STREAM_END)
        out = inflated;
    return status;
}

} // namespace

KFabelCommonHttpAccess::KFabelCommonHttpAccess(QNetworkReply *reply, QString callback, QString type,
                                               int timeoutMs)
    : m_reply(reply)
    , m_callback(std::move(callback))
    , m_type(std::move(type))
    , m_maxBodySize(tsulite::maxReplySize(m_type))
{
    // Qt never forgets a type. One of our own would keep pointers into the unloaded module, while
    // an alias holds nothing but its name.
    QMetaType::registerTypedef("KFabelCommonHttpAccess*", QMetaType::QObjectStar);

    connect(reply, &QNetworkReply::finished, this, &KFabelCommonHttpAccess::onDone);
    connect(reply, &QNetworkReply::errorOccurred, this, &KFabelCommonHttpAccess::onError);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received) { m_received = received; });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (m_reply && m_reply->bytesAvailable() > m_maxBodySize)
            failOnContent(QNetworkReply::UnknownContentError);
    });
    m_timer.setInterval(timeoutMs);
    m_timer.setSingleShot(true);
    m_startTime = QDateTime::currentMSecsSinceEpoch();
}

KFabelCommonHttpAccess::~KFabelCommonHttpAccess()
{
    if (!m_reply)
        return;
    // The reply's other connections carry the abort to the connection itself.
    m_reply->disconnect(this);
    if (m_reply->isRunning())
        m_reply->abort();
    m_reply->deleteLater();
}

void KFabelCommonHttpAccess::start()
{
    connect(&m_timer, &QTimer::timeout, this, &KFabelCommonHttpAccess::onTimeout,
            Qt::UniqueConnection);
    m_timer.start();
}

bool KFabelCommonHttpAccess::inflateDeflate(const QByteArray &body, QByteArray &out, qint64 limit)
{
    int status = inflateAs(kZlibFormat, body, out, limit);
    if (status == Z_DATA_ERROR) // Some servers leave the wrapper out.
        status = inflateAs(kRawFormat, body, out, limit);
    return status == Z_STREAM_END;
}

void KFabelCommonHttpAccess::onDone()
{
    if (m_reply && isTruncated(*m_reply, m_received)) {
        onError(QNetworkReply::RemoteHostClosedError);
        return;
    }
    disconnectSignals();
    readResponse();
    finish();
}

void KFabelCommonHttpAccess::onError(QNetworkReply::NetworkError code)
{
    disconnectSignals();
    m_hasError = true;
    m_errorCode = code;
    readResponse();
    finish();
}

void KFabelCommonHttpAccess::onTimeout()
{
    disconnectSignals();
    m_timedOut = true;
    m_errorCode = QNetworkReply::TimeoutError;
    finish();
}

void KFabelCommonHttpAccess::failOnContent(QNetworkReply::NetworkError code)
{
    disconnectSignals();
    m_hasError = true;
    m_errorCode = code;
    m_response.clear();
    // Drops what the reply holds, and its connection.
    if (m_reply)
        m_reply->abort();
    finish();
}

qint64 KFabelCommonHttpAccess::heldBytes() const
{
    return m_reply && m_reply->isOpen() ? m_reply->bytesAvailable() : 0;
}

void KFabelCommonHttpAccess::disconnectSignals()
{
    m_timer.disconnect(this);
    if (m_reply)
        m_reply->disconnect(this);
}

void KFabelCommonHttpAccess::readResponse()
{
    if (!m_reply || !m_reply->isReadable())
        return;
    m_response = m_reply->readAll();
    if (m_response.isEmpty() || m_reply->rawHeader("content-encoding").toLower() != "deflate")
        return;
    QByteArray inflated;
    if (inflateDeflate(m_response, inflated, m_maxBodySize)) {
        m_response = inflated;
    } else if (!m_hasError) {
        // The encoded bytes would pass for the answer.
        m_hasError = true;
        m_errorCode = QNetworkReply::ProtocolFailure;
    }
}

void KFabelCommonHttpAccess::finish()
{
    if (m_finished)
        return;
    m_elapsed = QDateTime::currentMSecsSinceEpoch() - m_startTime;
    if (m_reply)
        m_url = m_reply->url().toString();
    m_finished = true;
    emit done(this);
}
