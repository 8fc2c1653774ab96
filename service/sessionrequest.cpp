#include "service/sessionrequest.h"

#include "core/services/accountcookies.h"
#include "core/services/downloads.h"
#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "core/services/storemodules.h"
#include "service/driverequests.h"
#include "service/entitlements.h"
#include "service/servicereply.h"

using kfabelresnetwork::DownloadFailInfo;

namespace {

constexpr int kTimeoutMs = 5000;
/// Our own code for a transfer that succeeded with a body that is no answer.
constexpr int kMalformedReplyError = -2;

/// Why the body is no session answer; empty when it is one. A proxy's error page, a captive portal
/// or a gateway's own JSON answers with success too. Only an enterprise account has no session.
QString flawOf(const QByteArray &body)
{
    if (body.isEmpty())
        return "the session reply is empty";
    const ServiceReply reply(body);
    if (!reply.isObject())
        return "the session reply is not a JSON object";
    if (!reply["accountid"].isString() || !reply["encrypted_session"].isString())
        return "the session reply has no accountid and encrypted_session texts";
    if (reply["encrypted_session"].toString().isEmpty() && isPersonalAccount())
        return "the session reply has no session for a personal account";
    return {};
}

DownloadFailInfo malformedReply(const QString &url, const QByteArray &body, const QString &flaw)
{
    DownloadFailInfo failure;
    failure.errorCode = kMalformedReplyError;
    failure.description = flaw;
    failure.url = url;
    failure.content = body;
    return failure;
}

} // namespace

void Sketchery::requestEncryptedSession(const SessionCallback &onSuccess,
                                        const IKFabelNetWork::Failure &onFail)
{
    IKFabelNetWork *network = getFabelNetWork();
    if (!network) {
        DownloadFailInfo failure;
        failure.errorCode = -1;
        failure.description = "getFabelNetWork failed";
        onFail(failure);
        return;
    }

    const QString url = driveRootUrl() + "api/v3/editor/sketchery/account";
    const auto onError = [url, onFail](const DownloadFailInfo &failure) {
        logInfo(getModuleName(),
                QString("Sketchery::requestEncryptedSession error. url: %1, errorInfo: %2")
                    .arg(url, describeDownloadFailInfo(failure)));
        onFail(failure);
    };
    const auto onAnswer = [url, onSuccess, onError](const QByteArray &body) {
        if (const QString flaw = flawOf(body); !flaw.isEmpty()) {
            onError(malformedReply(url, body, flaw));
            return;
        }
        logInfo(getModuleName(),
                QString("Sketchery::requestEncryptedSession success. url: %1").arg(url));
        onSuccess(ServiceReply(body)["encrypted_session"].toString(), body);
    };

    withholdAccountCookies(url);
    QVariantMap header = driveHeaders();
    header.insert("Origin", driveRootUrl());
    network->request(url,
                     {{"header", header}, {"plgName", "fabel_sketchery"}, {"plgVersion", "1.0"}},
                     IKFabelNetWork::PlainRequest, getModuleName(), getModuleVersion(), onAnswer,
                     onError, kTimeoutMs, IKFabelNetWork::TextBody, true);
}
