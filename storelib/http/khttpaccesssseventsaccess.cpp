#include "storelib/http/khttpaccesssseventsaccess.h"

namespace {

/// Without the line end.
qint64 lineLength(const QByteArray &line)
{
    if (!line.endsWith('\n'))
        return line.size();
    return line.size() - (line.endsWith("\r\n") ? 2 : 1);
}

} // namespace

KHttpAccessSSEventsAccess::KHttpAccessSSEventsAccess(QNetworkReply *reply, QString callback,
                                                     QString type, int timeoutMs,
                                                     QStringList &events)
    : KFabelCommonHttpAccess(reply, std::move(callback), std::move(type), timeoutMs)
    , m_events(&events)
{
    connect(reply, &QNetworkReply::readyRead, this, &KHttpAccessSSEventsAccess::onSSEEvent);
}

void KHttpAccessSSEventsAccess::onSSEEvent()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;

    const QByteArray dataField = "data:";
    QStringList batch;
    bool overlong = false;
    while (!overlong && reply->canReadLine()) {
        const QByteArray line = reply->readLine();
        overlong = lineLength(line) > kMaxLineSize;
        if (!overlong && line.startsWith(dataField))
            batch << QString::fromUtf8(line.mid(dataField.size()));
    }
    // A line without its end would wait here for ever.
    overlong = overlong || reply->bytesAvailable() > kMaxLineSize;

    const QPointer<KHttpAccessSSEventsAccess> self(this);
    if (!batch.isEmpty()) {
        *m_events += batch;
        emit ssEvent(batch);
    }
    if (self && overlong)
        failOnContent(QNetworkReply::UnknownContentError);
}
