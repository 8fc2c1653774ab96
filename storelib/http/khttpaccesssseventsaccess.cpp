#include "storelib/http/khttpaccesssseventsaccess.h"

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
    while (reply->canReadLine()) {
        const QByteArray line = reply->readLine();
        if (line.startsWith(dataField))
            batch << QString::fromUtf8(line.mid(dataField.size()));
    }
    if (batch.isEmpty())
        return;
    *m_events += batch;
    emit ssEvent(batch);
}
