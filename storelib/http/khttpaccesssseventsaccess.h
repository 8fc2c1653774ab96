#pragma once

#include "storelib/http/kfabelcommonhttpaccess.h"

/// Watches a stream of server-sent events, and hands its "data:" lines on as they arrive. A line
/// longer than `tsulite::kMaxEventStreamData`, without its end, fails the stream.
class KHttpAccessSSEventsAccess : public KFabelCommonHttpAccess
{
    Q_OBJECT

public:
    /// Every batch is also appended to `events`, which must outlive this object.
    KHttpAccessSSEventsAccess(QNetworkReply *reply, QString callback, QString type, int timeoutMs,
                              QStringList &events);

signals:
    /// Each text is all that follows "data:", a leading blank and the line end included.
    void ssEvent(const QStringList &batch);

private slots:
    void onSSEEvent();

private:
    QStringList *m_events;
};
