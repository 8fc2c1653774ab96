#pragma once

#include "tsulite/script/kxscriptchannel.h"

#include <json/value.h>

#include <memory>

/// The promise behind a call, shared by the copies of its context. Only the first outcome reaches
/// the page, and a call that is destroyed without one resolves with null.
class KxScriptCall : public std::enable_shared_from_this<KxScriptCall>
{
public:
    KxScriptCall(KxScriptChannel *channel, KxScriptChannel::Caller caller);
    ~KxScriptCall();

    QString origin() const { return m_caller.origin; }

    void answer(const Json::Value &answer);
    void reject(const QString &reason);

    /// An unguessable name by which `findOpen` gives this call back. It does not keep it open.
    QString ticket();
    /// Null once the call is settled.
    static std::shared_ptr<KxScriptCall> findOpen(const QString &ticket);

private:
    Q_DISABLE_COPY_MOVE(KxScriptCall)

    /// Null once the call is settled or the view is gone.
    QPointer<KxScriptChannel> m_channel;
    KxScriptChannel::Caller m_caller;
    QString m_ticket;
};
