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
    const auto onAnswer = [url, onSuccess](const QByteArray &body) {
        logInfo(getModuleName(),
                QString("Sketchery::requestEncryptedSession success. url: %1").arg(url));
        onSuccess(ServiceReply(body)["encrypted_session"].toString(), body);
    };
    const auto onError = [url, onFail](const DownloadFailInfo &failure) {
        logInfo(getModuleName(),
                QString("Sketchery::requestEncryptedSession error. url: %1, errorInfo: %2")
                    .arg(url, describeDownloadFailInfo(failure)));
        onFail(failure);
    };

    withholdAccountCookies(url);
    QVariantMap header = driveHeaders();
    header.insert("Origin", driveRootUrl());
    network->request(url,
                     {{"header", header}, {"plgName", "fabel_sketchery"}, {"plgVersion", "1.0"}},
                     IKFabelNetWork::PlainRequest, getModuleName(), getModuleVersion(), onAnswer,
                     onError, kTimeoutMs, IKFabelNetWork::TextBody, true);
}
