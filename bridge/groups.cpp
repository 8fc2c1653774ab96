// The group id, which document requests need. Calls that come before it is known wait for a lookup:
// a company account first asks for its workspace, and every account then asks for its group. A
// call whose lookup fails is answered with that failure, and one of an earlier account fails.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/reporting.h"
#include "service/driverequests.h"
#include "service/entitlements.h"
#include "service/servicereply.h"

#include <QJsonArray>

namespace {

void reportLookupFailure(const QNetworkReply &reply, int code, const QString &message)
{
    monitorNetworkError(QString("url:%1,code:%2,msg:%3")
                            .arg(reply.request().url().toString(), QString::number(code), message));
}

void logLookupFailure(const QNetworkReply &reply)
{
    logInfo(kModuleTag,
            QString("Sketchery::request url error. url: %1, code: %2")
                .arg(reply.request().url().toString(), QString::number(httpStatus(reply))));
}

/// Empty when the reply names no group.
QString groupIdOf(const ServiceReply &reply)
{
    if (reply["groups"].isNull())
        return reply["result"] == "ok" ? textOf(reply["group"]["groupid"]) : QString();

    const QJsonArray groups = reply["groups"].toArray();
    for (const QJsonValue &group : groups) {
        if (group["type"] != "corpspecial")
            continue;
        bool isNumber = false;
        const qint64 id = textOf(group["group_id"]).toLongLong(&isNumber);
        return isNumber ? QString::number(id) : QString();
    }
    return {};
}

/// Why the lookup has brought no group.
QString lookupFailure(const QNetworkReply &reply)
{
    if (reply.error() != QNetworkReply::NoError)
        return "the group lookup failed: " + reply.errorString();
    return "the group lookup found no group";
}

} // namespace

void KVireoSketcheryAPI::setGroupId(const QString &groupId)
{
    m_group.id = groupId;
}

void KVireoSketcheryAPI::onLoginStatusChanged()
{
    m_group.id.clear();
    m_group.companyId = 0;
    replay(
        takePendingCalls([](const PendingGroupCall &call) { return !call.account.isCurrent(); }));
}

bool KVireoSketcheryAPI::verifyGroupId(const PendingGroupCall &call)
{
    if (!m_group.id.isEmpty())
        return true;

    if (isPersonalAccount()) {
        logInfo(kModuleTag, "Sketchery::personal account");
        m_group.companyId = 0;
        getGroups(call);
        return false;
    }
    sendLookup(
        plusServiceUrl() + "compose/v1/users/self/workspaces?comp_status=active&fields=name",
        {{"X-Requested-With", "XMLHttpRequest"}, {"Origin", plusServiceUrl()}},
        [this, call](QNetworkReply *reply) { handleWorkspacesReply(reply, call); },
        [this, call] { replay({call}); });
    return false;
}

void KVireoSketcheryAPI::handleWorkspacesReply(QNetworkReply *reply, const PendingGroupCall &call)
{
    const ServiceReply body(reply->readAll());
    if (httpStatus(*reply) != kHttpOk) {
        logLookupFailure(*reply);
        if (body.isObject())
            reportLookupFailure(*reply, body["code"].toInt(), body.text("msg"));
        m_group.companyId = 0;
    } else if (body.isObject()) {
        m_group.companyId = body["workspace"].toInt();
    }
    if (m_group.id.isEmpty())
        getGroups(call);
    else // Another lookup has found the group meanwhile.
        replay({call});
}

void KVireoSketcheryAPI::getGroups(PendingGroupCall call)
{
    const int lookup = call.lookup = ++m_group.lookups;
    m_group.pendingCalls << call;
    sendLookup(
        m_group.companyId == 0 ? privateGroupUrl() : companyPrivateGroupUrl(m_group.companyId),
        driveHeaders(), [this, lookup](QNetworkReply *reply) { handleGroupsReply(reply, lookup); },
        [this] {
            replay(takePendingCalls(
                [](const PendingGroupCall &call) { return !call.account.isCurrent(); }));
        });
}

void KVireoSketcheryAPI::handleGroupsReply(QNetworkReply *reply, int lookup)
{
    const QByteArray body = reply->readAll();
    if (httpStatus(*reply) != kHttpOk) {
        logLookupFailure(*reply);
        reportLookupFailure(*reply, httpStatus(*reply), QString::fromUtf8(body));
    } else if (const QString groupId = groupIdOf(ServiceReply(body)); !groupId.isEmpty()) {
        m_group.id = groupId;
    }
    // Even after a failure: the group may have come from the page or from another lookup. Taken
    // out first, because another reply can arrive while a replayed call waits in its event loop.
    if (!m_group.id.isEmpty()) {
        replay(std::exchange(m_group.pendingCalls, {}));
        return;
    }
    // The calls that wait for other lookups wait on.
    replay(
        takePendingCalls([lookup](const PendingGroupCall &call) { return call.lookup == lookup; }),
        lookupFailure(*reply));
}

QList<KVireoSketcheryAPI::PendingGroupCall>
KVireoSketcheryAPI::takePendingCalls(const std::function<bool(const PendingGroupCall &)> &which)
{
    QList<PendingGroupCall> taken;
    for (auto it = m_group.pendingCalls.begin(); it != m_group.pendingCalls.end();) {
        if (which(*it)) {
            taken << *it;
            it = m_group.pendingCalls.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void KVireoSketcheryAPI::sendLookup(const QString &url, const QVariantMap &headers,
                                    std::function<void(QNetworkReply *)> onReply,
                                    std::function<void()> onAccountChanged)
{
    auto *network = new QNetworkAccessManager(this);
    const auto finish = [=, account = AccountStamp()](QNetworkReply *reply) {
        network->deleteLater();
        if (account.isCurrent())
            onReply(reply);
        else // The reply speaks of the previous user.
            onAccountChanged();
    };
    // Queued, because a replayed call may outlast the bridge, and with it the sender.
    connect(network, &QNetworkAccessManager::finished, this, finish, Qt::QueuedConnection);
    network->get(driveRequest(*network, QNetworkAccessManager::GetOperation, url, headers));
}

void KVireoSketcheryAPI::replay(QList<PendingGroupCall> calls, const QString &failure)
{
    const QPointer<KVireoSketcheryAPI> self(this);
    for (PendingGroupCall &call : calls) {
        if (!call.account.isCurrent())
            answerPlainly(call.context, failedAnswer(kAccountChanged));
        else if (!failure.isEmpty())
            answerPlainly(call.context, failedAnswer(failure));
        else
            (this->*call.method)(call.context);
        if (!self)
            return;
        // The page's own call returned long ago, so nobody else delivers this answer.
        if (!call.context.result().isNull())
            publishResult(call.context);
    }
}
