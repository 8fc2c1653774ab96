#include "tsulite/script/kxscriptcall.h"

#include "tsulite/app/jsonhelper.h"

#include <QUuid>

namespace {

QHash<QString, std::weak_ptr<KxScriptCall>> &callsByTicket()
{
    static QHash<QString, std::weak_ptr<KxScriptCall>> calls;
    return calls;
}

} // namespace

KxScriptCall::KxScriptCall(KxScriptChannel *channel, KxScriptChannel::Caller caller)
    : m_channel(channel)
    , m_caller(std::move(caller))
{
}

KxScriptCall::~KxScriptCall()
{
    answer(Json::nullValue);
    if (!m_ticket.isEmpty())
        callsByTicket().remove(m_ticket);
}

void KxScriptCall::answer(const Json::Value &answer)
{
    if (KxScriptChannel *channel = std::exchange(m_channel, nullptr))
        channel->answer(m_caller, JsonHelper::convertJsonCppToQJson(answer));
}

void KxScriptCall::reject(const QString &reason)
{
    if (KxScriptChannel *channel = std::exchange(m_channel, nullptr))
        channel->reject(m_caller, reason);
}

QString KxScriptCall::ticket()
{
    if (m_ticket.isEmpty()) {
        m_ticket = QUuid::createUuid().toString(QUuid::Id128);
        callsByTicket().insert(m_ticket, weak_from_this());
    }
    return m_ticket;
}

std::shared_ptr<KxScriptCall> KxScriptCall::findOpen(const QString &ticket)
{
    const auto call = callsByTicket().value(ticket).lock();
    return call && call->m_channel ? call : nullptr;
}
