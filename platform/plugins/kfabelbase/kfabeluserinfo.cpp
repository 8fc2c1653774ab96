#include "kfabelbase/kfabeluserinfo.h"

#include "kfabelbase/ikfabelnetwork.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/pendingwork.h>
#include <zeb/profile.h>

namespace {

constexpr int kTimeoutMs = 5000;
constexpr int kAccountChangedError = -1;

/// The answer to a query of an earlier account, whose state belongs to nobody who asks now.
IUserInfoQueryResult accountChanged()
{
    return {kAccountChangedError, {}, {{"description", "the account has changed"}}};
}

} // namespace

KFabelUserInfo::KFabelUserInfo(IKFabelNetWork &network)
    : m_network(network)
{
    const KCoreApplication *app = KCoreApplication::instance();
    if (!app || !app->getAccountSDK())
        return;
    connect(app->getAccountSDK(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
            [this] {
                m_state.reset();
                ++m_accountChanges;
            });
}

bool KFabelUserInfo::findConsumer(const QString &moduleName, KUserInfoConsumer &consumer)
{
    consumer = m_consumers.value(moduleName);
    return m_consumers.contains(moduleName);
}

void KFabelUserInfo::registerConsumer(const KUserInfoConsumer &consumer)
{
    m_consumers.insert(consumer.moduleName, consumer);
}

void KFabelUserInfo::queryAccountState(const QString &moduleName,
                                       std::function<void(const IUserInfoQueryResult &)> onResult,
                                       bool forceUpdate)
{
    if (m_state && !forceUpdate) {
        const auto answer = [this, onResult, state = *m_state, changes = m_accountChanges] {
            onResult(changes == m_accountChanges ? IUserInfoQueryResult{0, state, {}}
                                                 : accountChanged());
        };
        QMetaObject::invokeMethod(tsulite::pendingWork(), answer, Qt::QueuedConnection);
        return;
    }

    const auto onSuccess = [this, onResult, changes = m_accountChanges](const QByteArray &body) {
        if (changes != m_accountChanges) {
            onResult(accountChanged());
            return;
        }
        const QString state = QString::fromUtf8(body);
        setState(state);
        onResult({0, state, {}});
    };
    const auto onFailure = [this, onResult, changes = m_accountChanges](
                               const kfabelresnetwork::DownloadFailInfo &failure) {
        if (changes != m_accountChanges) {
            onResult(accountChanged());
            return;
        }
        onResult(
            {failure.errorCode,
             {},
             {{"httpStatusCode", failure.httpStatusCode}, {"description", failure.description}}});
    };
    const KUserInfoConsumer consumer = m_consumers.value(moduleName);
    m_network.request(consumer.queryUrls.value(0), {}, IKFabelNetWork::PlainRequest, moduleName,
                      consumer.version, onSuccess, onFailure, kTimeoutMs, IKFabelNetWork::TextBody,
                      true);
}

void KFabelUserInfo::refresh(bool forceUpdate)
{
    zeb::profile::recordShellCall("refreshUserInfo", {{"force", forceUpdate}});
    if (!m_consumers.isEmpty())
        queryAccountState(
            m_consumers.firstKey(), [](const IUserInfoQueryResult &) {}, forceUpdate);
}

void KFabelUserInfo::addListener(const QString & /*moduleName*/, IUserInfoListener *listener,
                                 QObject *owner)
{
    if (m_listeners.contains(listener))
        return;
    m_listeners.insert(listener, owner);
    connect(owner, &QObject::destroyed, this, [this, listener] { m_listeners.remove(listener); });
}

void KFabelUserInfo::setState(const QString &state)
{
    if (std::exchange(m_state, state) == state)
        return;
    const auto listeners = m_listeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it.value())
            it.key()->onUserInfoStateChanged(state);
    }
}
