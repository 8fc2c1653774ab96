// Uploads to the AI file hub: ask for a link, put the file there, report that it is complete. An
// upload lives only in its pending completion, so any number may run at once. One that the previous
// user started ends at its next step, unanswered.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/account.h"
#include "core/services/reporting.h"
#include "core/services/serviceurls.h"

#include <knetwork/inetworkmanager.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <zeb/pluginconfig.h>
#include <zeb/product.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLibrary>
#include <QUuid>

#include <cmath>

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kTooLargeErrorCode = 1;

/// Empty when the hub has no address.
QString hubUrl(const QString &step)
{
    const QString base = serviceDomainUrl("personalaibus");
    return base.isEmpty() ? QString() : base + "/vas-ai-hub/file-manager/v1/file/" + step;
}

bool makeSignedRequest(INetworkRequest &request, const QString &method, const QString &url)
{
    const auto *service = accountSdk() ? accountSdk()->getAccountService() : nullptr;
    if (!service || !service->requestSigner() || !service->cookieSource())
        return false;
    QMap<QString, QString> signature;
    if (!service->requestSigner()->sign(method, url, signature))
        return false;
    const QList<QNetworkCookie> cookies = service->cookieSource()->cookiesFor(url);
    if (cookies.isEmpty())
        return false;
    request.setCookies(cookies);
    request.addHeaders(signature);
    withholdAddressValuesInReports(url);
    withholdInReports("the upload's signature", signature.values());
    for (const QNetworkCookie &cookie : cookies)
        withholdAccountCookiesInReports(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    return true;
}

/// A request that could not be signed is sent all the same, and left to the service to refuse.
bool makeSignedRequestByVerb(INetworkRequest &request, NetworkVerb verb, const QString &url)
{
    switch (verb) {
    case NetworkVerb::Head:
        return makeSignedRequest(request, "HEAD", url);
    case NetworkVerb::Get:
        return makeSignedRequest(request, "GET", url);
    case NetworkVerb::Put:
        return makeSignedRequest(request, "PUT", url);
    case NetworkVerb::Post:
        return makeSignedRequest(request, "POST", url);
    case NetworkVerb::Delete:
        return makeSignedRequest(request, "DELETE", url);
    }
    return false;
}

void fillHubRequest(INetworkRequest &request, QJsonObject body)
{
    request.setHeaders({{"x-client-chan", zeb::product::distribNumber()},
                        {"x-client-request-id", QUuid::createUuid().toString()},
                        {"x-client-type", "pc"},
                        {"x-client-ver", zeb::info::version()}});
    makeSignedRequestByVerb(request, request.verb(), request.url());
    body.insert("business_type", "ai_mind_map");
    request.setBody(QJsonDocument(body).toJson(QJsonDocument::Indented), {});
}

bool exceedsLimit(qint64 size, const QVariantMap &arguments)
{
    // No limit that a page can name overflows a double, and no real size loses a digit in one.
    constexpr double kMebibyte = 1 << 20;
    return arguments.contains("sizeLimit")
           && double(size) > std::round(arguments["sizeLimit"].toDouble()) * kMebibyte;
}

/// Empty unless it is a regular file that can be read. A device or a pipe might never end.
QString md5OfFile(const QFileInfo &info)
{
    QFile file(info.filePath());
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

/// The PUT reads the file when it goes out: a file that has changed since the call has not been
/// sent as it was announced.
UploadStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool hasSucceeded(const INetworkReply *reply)
{
    return reply && reply->errorCode() == 0;
}

} // namespace

void KVireoSketcheryAPI::loadUploadNetwork()
{
    QLibrary *module = zeb::loadPluginModule("knetwork", {});
    const auto create = reinterpret_cast<CreateNetworkManagerFunction>(
        module ? module->resolve("createNetworkManager") : nullptr);
    INetworkManager *manager = nullptr;
    if (create)
        create({}, {}, {}, {}, &manager);
    if (manager)
        m_uploadNetwork.reset(manager, std::mem_fn(&INetworkManager::release));
}

void KVireoSketcheryAPI::uploadLocalFile(KxWebViewJSContext &context)
{
    answer(context, startUpload(parseContextArgs(context), textArg(context, "callback")));
}

QJsonObject KVireoSketcheryAPI::startUpload(const QVariantMap &arguments, const QString &callback)
{
    const QString localPath = arguments["localPath"].toString();
    if (callback.isEmpty())
        return errorAnswer("uploadCallback is empty.");
    if (localPath.isEmpty())
        return errorAnswer("localPath is empty.");
    if (!m_uploadNetwork)
        return errorAnswer("Network manager create failed.");
    m_uploadNetwork->setTimeout(kTimeoutMs);

    const QString url = hubUrl("upload-link");
    if (url.isEmpty())
        return errorAnswer("domainUrl is empty.");
    auto request = m_uploadNetwork->createRequest(url, NetworkVerb::Post, {});
    if (!request)
        return errorAnswer("request is empty.");

    const UploadStamp announced = stampOf(localPath); // Before the content is read.
    const QFileInfo file(localPath);
    if (exceedsLimit(file.size(), arguments)) {
        QJsonObject refusal = errorAnswer("The uploaded file exceeds the size limit.");
        refusal.insert("errorcode", kTooLargeErrorCode);
        return refusal;
    }
    const QString md5 = md5OfFile(file);
    if (md5.isEmpty())
        return errorAnswer("localFile open failed.");

    fillHubRequest(*request, {{"file_size", file.size()},
                              {"file_md5", md5},
                              {"file_name", file.fileName()},
                              {"file_type", file.suffix()}});
    m_uploadNetwork->send(
        std::move(request), this,
        onSameAccount("an upload", [this, localPath, callback, announced](INetworkReply *reply) {
            handleUploadLinkReply(reply, localPath, callback, announced);
        }));
    return {};
}

void KVireoSketcheryAPI::handleUploadLinkReply(INetworkReply *reply, const QString &localPath,
                                               const QString &callback,
                                               const UploadStamp &announced)
{
    if (!hasSucceeded(reply)) {
        failUpload(callback, "upload request failed.");
        return;
    }
    const QJsonValue data = JsonHelper::convertByteArrayToQJson(reply->body()).value("data");
    const QString link = data["upload_link"].toString();
    const QString fileId = data["file_id"].toString();
    const QJsonObject headers = data["upload_headers"].toObject();

    if (!link.isEmpty() && headers.contains("content-type") && headers.contains("x-amz-acl"))
        putFile(link, headers, fileId, localPath, callback, announced);
    else if (!fileId.isEmpty()) // The hub has this content already.
        completeUpload(callback, fileId);
    else
        failUpload(callback, "service not return data.");
}

bool KVireoSketcheryAPI::putFile(const QString &uploadLink, const QJsonObject &headers,
                                 const QString &fileId, const QString &localPath,
                                 const QString &callback, const UploadStamp &announced)
{
    if (localPath.isEmpty())
        return failUpload(callback, "localFilePath is empty.");
    if (!m_uploadNetwork)
        return failUpload(callback, "Network manager is null.");
    auto request = m_uploadNetwork->createRequest(uploadLink, NetworkVerb::Put, {});
    if (!request)
        return failUpload(callback, "putRequest create failed.");

    request->setHeaders({{"content-type", headers["content-type"].toString()},
                         {"x-amz-acl", headers["x-amz-acl"].toString()}});
    makeSignedRequestByVerb(*request, request->verb(), request->url());
    request->setBodyFromFile(localPath);
    m_uploadNetwork->send(std::move(request), this,
                          onSameAccount("an upload", [this, fileId, callback, localPath,
                                                      announced](INetworkReply *reply) {
                              handlePutFileReply(reply, fileId, callback, localPath, announced);
                          }));
    return true;
}

void KVireoSketcheryAPI::handlePutFileReply(INetworkReply *reply, const QString &fileId,
                                            const QString &callback, const QString &localPath,
                                            const UploadStamp &announced)
{
    if (!hasSucceeded(reply))
        failUpload(callback, "putFile request failed.");
    else if (stampOf(localPath) != announced)
        failUpload(callback, "localFile changed while it was uploaded.");
    else
        postUploadFinish(fileId, callback);
}

bool KVireoSketcheryAPI::postUploadFinish(const QString &fileId, const QString &callback)
{
    if (!m_uploadNetwork)
        return failUpload(callback, "newworkMgr is nullptr.");
    const QString url = hubUrl("upload-finish");
    if (url.isEmpty())
        return failUpload(callback, "finish domain url is empty.");
    auto request = m_uploadNetwork->createRequest(url, NetworkVerb::Post, {});
    if (!request)
        return failUpload(callback, "finishRequest is nullptr.");

    fillHubRequest(*request, {{"file_id", fileId}});
    m_uploadNetwork->send(
        std::move(request), this,
        onSameAccount("an upload", [this, fileId, callback](INetworkReply *reply) {
            handleUploadFinishReply(reply, fileId, callback);
        }));
    return true;
}

void KVireoSketcheryAPI::handleUploadFinishReply(INetworkReply *reply, const QString &fileId,
                                                 const QString &callback)
{
    if (hasSucceeded(reply))
        completeUpload(callback, fileId);
    else
        failUpload(callback, "finish request failed.");
}

void KVireoSketcheryAPI::completeUpload(const QString &callback, const QString &fileId)
{
    const QJsonObject outcome = okAnswer({{"uploadFileId", fileId}});
    callbackToJS(callback, JsonHelper::convertQJsonToString(outcome), false);
}

bool KVireoSketcheryAPI::failUpload(const QString &callback, const QString &message)
{
    callbackToJS(callback, JsonHelper::convertQJsonToString(errorAnswer(message)), false);
    return false;
}
