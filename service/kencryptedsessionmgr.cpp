#include "service/kencryptedsessionmgr.h"

#include "core/services/downloads.h"
#include "core/services/guardedcalls.h"
#include "core/services/reporting.h"
#include "core/services/storemodules.h"
#include "service/sessionrequest.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kloginservice.h>
#include <zeb/settings.h>

using namespace std::chrono_literals;
using kfabelresnetwork::DownloadFailInfo;

namespace {

constexpr char kTag[] = "kfabelsketcherylib";
constexpr auto kLoginPollInterval = 100ms;
constexpr int kIntervalConfigId = 56207;
constexpr int kDefaultIntervalDays = 7;

int refreshIntervalDays()
{
    static int days = 0;
    if (days > 0)
        return days;
    if (IKFabelCoreLite *core = getFabelCoreLite())
        days =
            core->configValue(kIntervalConfigId, "updateIntervalDay", kDefaultIntervalDays).toInt();
    return days > 0 ? days : kDefaultIntervalDays;
}

/// No longer than a timer can count.
int refreshIntervalMs()
{
    VCFGPluginsSettings settings(false);
    settings.beginGroup(kTag);
    const QVariant configured = settings.value("updateintervalms");
    const qint64 interval = configured.isValid()
                                ? configured.toLongLong()
                                : std::chrono::milliseconds(refreshIntervalDays() * 24h).count();
    return int(std::clamp<qint64>(interval, 0, std::numeric_limits<int>::max()));
}

QVariantMap toFailureMap(const DownloadFailInfo &failure)
{
    return {{"bMd5Err", failure.bMd5Err},
            {"bUnzipErr", failure.bUnzipErr},
            {"content", failure.content},
            {"description", failure.description},
            {"errorCode", failure.errorCode},
            {"errorMsg", failure.errorMsg},
            {"httpStatusCode", failure.httpStatusCode},
            {"sdkErrorCode", failure.sdkErrorCode},
            {"url", failure.url}};
}

} // namespace

KEncryptedSessionMgr::KEncryptedSessionMgr()
{
    m_refreshTimer.setSingleShot(true);
    // A request that runs when the period ends is fresh, and the next period starts at its end.
    m_refreshTimer.callOnTimeout(this, [this] {
        if (m_requesting)
            m_refreshDue = true;
        else
            request();
    });
    m_loginPollTimer.setSingleShot(true);
    m_loginPollTimer.callOnTimeout(this, &KEncryptedSessionMgr::onLoginInfoChanged);
    // The store core passes the host's login changes on; without it the host tells us itself.
    const KCoreApplication *app = KCoreApplication::instance();
    if (IKFabelAccountServices *account = getFabelAccountServices()) {
        account->registerLoginInfoListener(this, SLOT(onLoginInfoChanged()));
    } else if (const KLoginService *login = app ? app->loginService() : nullptr) {
        connect(login, &KLoginService::userInfoChange, this,
                &KEncryptedSessionMgr::onLoginInfoChanged);
    }
}

KEncryptedSessionMgr *KEncryptedSessionMgr::instance()
{
    static KEncryptedSessionMgr manager;
    return &manager;
}

bool KEncryptedSessionMgr::getEncryptedSession(QString &session) const
{
    session = m_encryptedSession;
    return !session.isEmpty();
}

bool KEncryptedSessionMgr::getResponseData(QByteArray &data) const
{
    data = m_responseData;
    return !data.isEmpty();
}

void KEncryptedSessionMgr::request()
{
    // The request that follows the login change answers this caller too.
    if (m_requesting || m_loginPollTimer.isActive())
        return;
    if (m_refreshTimer.isActive() && !m_responseData.isEmpty()) {
        emit requestSuccess(m_responseData);
        return;
    }

    m_requesting = true;
    forgetSession();
    Sketchery::requestEncryptedSession(
        guarded(this, std::bind_front(&KEncryptedSessionMgr::onAnswer, this)),
        guarded(this, std::bind_front(&KEncryptedSessionMgr::onFailure, this)));
    startRefreshTimer();
}

/// False when the outcome belongs to the previous user. A new request then follows, at once or
/// when the login has settled.
bool KEncryptedSessionMgr::finishRequest()
{
    m_requesting = false;
    if (!std::exchange(m_requestOutdated, false)) {
        if (std::exchange(m_refreshDue, false))
            startRefreshTimer();
        return true;
    }
    if (!m_loginPollTimer.isActive())
        request();
    return false;
}

void KEncryptedSessionMgr::onAnswer(const QString &session, const QByteArray &body)
{
    if (!finishRequest())
        return;
    m_encryptedSession = session;
    withholdInReports("the encrypted session", {session});
    m_responseData = body;
    if (session.isEmpty()) {
        // An enterprise account has no session, and its login check waits for this answer.
        logWarning(kTag, "m_encryptedSession.isEmpty() || m_responseData.isEmpty()");
        emit requestSuccess(body);
        return;
    }
    logInfo(kTag, "the encrypted session has arrived");
    emit requestSuccess(body);
}

void KEncryptedSessionMgr::onFailure(const DownloadFailInfo &failure)
{
    if (!finishRequest())
        return;
    emit requestFail(toFailureMap(failure));
    logWarning(kTag, describeDownloadFailInfo(failure));
}

void KEncryptedSessionMgr::startRefreshTimer()
{
    if (m_refreshTimer.isActive())
        return;
    const int interval = refreshIntervalMs();
    if (interval <= 0) {
        logWarning(kTag, "updateIntervalMs <= 0");
        return;
    }
    logInfo(kTag, QString("updateIntervalMs is %1").arg(interval));
    m_refreshTimer.start(interval);
}

void KEncryptedSessionMgr::onLoginInfoChanged()
{
    // From the first sign of a change, the old session must reach nobody.
    m_requestOutdated = m_requesting;
    m_refreshDue = false;
    m_refreshTimer.stop();
    forgetSession();
    emit sessionForgotten();

    IKFabelAccountServices *account = getFabelAccountServices();
    if (account && account->isLoginChanging()) {
        m_loginPollTimer.start(kLoginPollInterval);
        return;
    }
    m_loginPollTimer.stop();
    request();
}

void KEncryptedSessionMgr::forgetSession()
{
    m_encryptedSession.clear();
    m_responseData.clear();
}
