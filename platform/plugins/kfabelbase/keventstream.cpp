#include "kfabelbase/keventstream.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/script/kxpagelimits.h>

#include <QRegularExpression>

namespace {

/// What a line or an event costs beside its text, in UTF-16 units: about what a string and its
/// place in a list take. Without it, empty lines and events would be held for nothing.
constexpr qint64 kEntryCost = 32;

qint64 heldCost(const QString &entry)
{
    return entry.size() + kEntryCost;
}

QNetworkRequest streamRequest(const KDownloadParams &params)
{
    QNetworkRequest request = params.toRequest();
    request.setRawHeader("Accept", "text/event-stream");
    request.setTransferTimeout(0); // A stream may be silent for as long as it likes.
    return request;
}

} // namespace

KEventStream::KEventStream(const KDownloadParams &params, QObject *parent)
    : QObject(parent)
    , m_reply(m_network.post(streamRequest(params), params.uploadData()))
{
    m_firstByteTimer.setSingleShot(true);
    m_firstByteTimer.callOnTimeout(m_reply, &QNetworkReply::abort);
    m_firstByteTimer.start(params.timeout());
    connect(m_reply, &QNetworkReply::metaDataChanged, &m_firstByteTimer, &QTimer::stop);
    // Read even without a reader, so that the reply holds no more than a line.
    connect(m_reply, &QNetworkReply::readyRead, this, &KEventStream::takeEvents);
    connect(m_reply, &QNetworkReply::finished, this, &KEventStream::takeEvents);
}

void KEventStream::read(std::function<void(const QVariantMap &)> reader)
{
    m_reader = std::move(reader);
    QMetaObject::invokeMethod(this, &KEventStream::deliver, Qt::QueuedConnection);
}

void KEventStream::close()
{
    m_reader = {};
    setObjectName({});
    m_reply->abort();
    deleteLater();
}

void KEventStream::takeEvents()
{
    static const QRegularExpression dataField("^data: ?");
    static const QRegularExpression lineEnd("\r?\n$");
    QByteArrayList lines;
    const bool withinLimit = m_reply->isOpen() && tsulite::takeEventLines(*m_reply, lines);
    for (const QByteArray &bytes : lines) {
        QString line = QString::fromUtf8(bytes).remove(lineEnd);
        if (line.contains(dataField)) {
            m_dataLines << line.remove(dataField);
            m_waiting += heldCost(m_dataLines.constLast());
        } else if (line.isEmpty() && !m_dataLines.isEmpty()) {
            m_events << std::exchange(m_dataLines, {}).join('\n');
            m_waiting += kEntryCost; // Its lines have been counted.
        }
    }
    if (m_reply->isOpen() && (!withinLimit || m_waiting > tsulite::kMaxEventStreamData))
        fail(QNetworkReply::UnknownContentError);
    deliver();
}

void KEventStream::deliver()
{
    const bool finished = m_reply->isFinished();
    if (!m_reader || (m_events.isEmpty() && !finished))
        return;
    const QStringList events = std::exchange(m_events, {});
    m_waiting = 0;
    for (const QString &line : qAsConst(m_dataLines))
        m_waiting += heldCost(line);
    const auto reader = finished ? std::exchange(m_reader, {}) : m_reader;
    reader({{"events", events}, {"finished", finished}, {"error", int(error())}});
}

void KEventStream::fail(QNetworkReply::NetworkError error)
{
    m_failure = error;
    m_events.clear();
    m_dataLines.clear();
    m_waiting = 0;
    m_reply->abort();
}

QNetworkReply::NetworkError KEventStream::error() const
{
    return m_failure != QNetworkReply::NoError ? m_failure : m_reply->error();
}
