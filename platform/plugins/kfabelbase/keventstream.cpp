#include "kfabelbase/keventstream.h"

#include <kdownload/kdownloadtask.h>

#include <QNetworkReply>
#include <QRegularExpression>

namespace {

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
    connect(m_reply, &QNetworkReply::readyRead, this, &KEventStream::deliver);
    connect(m_reply, &QNetworkReply::finished, this, &KEventStream::deliver);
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

void KEventStream::deliver()
{
    if (!m_reader)
        return;

    static const QRegularExpression dataField("^data: ?");
    static const QRegularExpression lineEnd("\r?\n$");
    QStringList events;
    while (m_reply->isOpen() && m_reply->canReadLine()) {
        QString line = QString::fromUtf8(m_reply->readLine()).remove(lineEnd);
        if (line.contains(dataField))
            m_dataLines << line.remove(dataField);
        else if (line.isEmpty() && !m_dataLines.isEmpty())
            events << std::exchange(m_dataLines, {}).join('\n');
    }

    const bool finished = m_reply->isFinished();
    if (events.isEmpty() && !finished)
        return;
    const auto reader = finished ? std::exchange(m_reader, {}) : m_reader;
    reader({{"events", events}, {"finished", finished}, {"error", int(m_reply->error())}});
}
