#include "service/sessionrequest.h"

#include "core/services/accountcookies.h"
#include "core/services/downloads.h"
#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "core/services/storemodules.h"
#include "service/driverequests.h"

using kfabelresnetwork::DownloadFailInfo;

namespace {

constexpr int kTimeoutMs = 5000;
/// Our own code for a transfer that succeeded with a body that is no answer.
constexpr int kMalformedReplyError = -2;

/// A proxy's error page or a captive portal answers with success too.
DownloadFailInfo malformedReply(const QString &url, const QByteArray &body)
{
    DownloadFailInfo failure;
    failure.errorCode = kMalformedReplyError;
    failure.description =
        body.isEmpty() ? "the session reply is empty" : "the session reply is not a JSON object";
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
        const ServiceReply reply(body);
        if (!reply.isObject()) {
            onError(malformedReply(url, body));
            return;
        }
        logInfo(getModuleName(),
                QString("Sketchery::requestEncryptedSession success. url: %1").arg(url));
        onSuccess(reply["encrypted_session"].toString(), body);
    };

    withholdAccountCookies(url);
    QVariantMap header = driveHeaders();
    header.insert("Origin", driveRootUrl());
    network->request(url,
                     {{"header", header}, {"plgName", "fabel_sketchery"}, {"plgVersion", "1.0"}},
                     IKFabelNetWork::PlainRequest, getModuleName(), getModuleVersion(), onAnswer,
                     onError, kTimeoutMs, IKFabelNetWork::TextBody, true);
}
