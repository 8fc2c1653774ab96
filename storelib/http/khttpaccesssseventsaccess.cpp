#include "storelib/http/khttpaccesssseventsaccess.h"

#include <tsulite/script/kxpagelimits.h>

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
    QByteArrayList lines;
    const bool withinLimit = tsulite::takeEventLines(*reply, lines);
    QStringList batch;
    for (const QByteArray &line : lines) {
        if (line.startsWith(dataField))
            batch << QString::fromUtf8(line.mid(dataField.size()));
    }

    const QPointer<KHttpAccessSSEventsAccess> self(this);
    if (!batch.isEmpty()) {
        *m_events += batch;
        emit ssEvent(batch);
    }
    if (self && !withinLimit)
        failOnContent(QNetworkReply::UnknownContentError);
}
