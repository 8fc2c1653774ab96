// Uploads to the AI file hub: ask for a link, put the file there, report that it is complete. An
// upload lives only in its pending completion, so any number may run at once. One that the previous
// user started ends at its next step, unanswered.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/account.h"
#include "core/services/kfunctionsingleslot.h"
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
#include <QPointer>
#include <QUuid>

#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kTooLargeErrorCode = 1;

/// Empty when the hub has no address.
QString hubUrl(const QString &step)
{
    // An empty base is passed on as empty: with the path appended, it would get past the callers'
    // isEmpty() checks and be requested as an address without a host.
    const QString base = serviceDomainUrl("personalaibus");
    return base.isEmpty() ? QString() : base + "/vas-ai-hub/file-manager/v1/file/" + step;
}

// The signature covers the verb and the address, so both must be those that the request is sent
// with; the body plays no part and may be set afterwards. The request is touched only once
// signature and cookies are both at hand, so each false return leaves it as it was.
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

// The order matters: the signing adds its headers to those set here, and setting them afterwards
// could discard the signature. The body is a copy, so the entry added below does not reach the
// caller.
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

// The limit counts in mebibytes and is rounded to a whole number first: 2.5 becomes 3, so 3145728
// bytes pass and 3145729 do not. Without a sizeLimit there is no bound; text that is not a number
// reads as 0 and refuses every file but an empty one.
bool exceedsLimit(qint64 size, const QVariantMap &arguments)
{
    // No limit that a page can name overflows a double, and no real size loses a digit in one.
    constexpr double kMebibyte = 1 << 20;
    return arguments.contains("sizeLimit")
           && double(size) > std::round(arguments["sizeLimit"].toDouble()) * kMebibyte;
}

/// Read a step at a time, so that a large file does not hold the user interface.
constexpr qint64 kDigestStep = 1 << 20;

// The state of one digest, held by the queued step: each step passes the pointer on to the next,
// and once none is queued the object goes, closing the file.
struct SteppedMd5
{
    QPointer<QObject> owner;
    AccountStamp account;
    QFile file;
    QCryptographicHash hash{QCryptographicHash::Md5};
    // Sized once by hashFileInSteps and reused by each step; with no size, a read would ask for
    // zero bytes and the file would look finished at once.
    QByteArray buffer;
    qint64 size = 0;
    std::function<void(const QString &md5, qint64 size)> done;
};

void continueMd5(const std::shared_ptr<SteppedMd5> &work)
{
    if (!work->owner) // Dropped with its owner, and the file closed with it.
        return;
    if (!work->account.isCurrent()) {
        logWorkOfEarlierAccount("an upload");
        return;
    }
    // A file of 2.5 MiB takes reads of 1048576, 1048576 and 524288 bytes; a fourth returns 0,
    // which is the end, while -1 is an error. No count exceeds the buffer, so the cast to int
    // loses nothing.
    const qint64 read = work->file.read(work->buffer.data(), work->buffer.size());
    if (read > 0) {
        work->hash.addData(work->buffer.constData(), int(read));
        work->size += read;
        singleShot(0ms, [work] { continueMd5(work); });
        return;
    }
    work->file.close();
    // An empty file still has a digest of 32 digits, so an empty string can only mean a failed
    // read.
    work->done(read == 0 ? QString(work->hash.result().toHex()) : QString(), work->size);
}

/// Hands `done` the MD5 of the file's content in lower-case hexadecimal, and the number of bytes
/// that it covers, from the event loop; the digest is empty when the file cannot be read to its
/// end. It stops, and calls nothing, once `owner` has gone or the account has changed. False, and
/// nothing called, unless it is a regular file that can be opened: a device or a pipe might never
/// end.
bool hashFileInSteps(const QFileInfo &info, QObject *owner,
                     std::function<void(const QString &md5, qint64 size)> done)
{
    auto work = std::make_shared<SteppedMd5>();
    work->owner = owner;
    work->file.setFileName(info.filePath());
    if (!info.isFile() || !work->file.open(QIODevice::ReadOnly))
        return false;
    work->buffer.resize(kDigestStep);
    work->done = std::move(done);
    // Even the first step waits for the event loop, so `done` cannot run before this function has
    // returned.
    singleShot(0ms, [work] { continueMd5(work); });
    return true;
}

// A null reply counts as failed, so callers test this before they read anything from the reply.
bool hasSucceeded(const INetworkReply *reply)
{
    return reply && reply->errorCode() == 0;
}

} // namespace

// When the module, its entry point or the manager is not to be had, the member is left as it was,
// and startUpload refuses while it is null. The manager is given back through its own release(),
// not by delete.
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

// Whatever fails before the hashing starts is told in the returned answer; later outcomes go to
// the callback, which is why an empty callback is refused first. An empty object means that the
// work is under way.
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
    // Created ahead of the hashing, so that a failure here can still be returned; it is filled in
    // when the digest is known.
    auto request = m_uploadNetwork->createRequest(url, NetworkVerb::Post, {});
    if (!request)
        return errorAnswer("request is empty.");

    const QFileInfo file(localPath);
    // A path that does not exist has size 0 and passes here, then fails when hashFileInSteps finds
    // no regular file.
    if (exceedsLimit(file.size(), arguments)) {
        QJsonObject refusal = errorAnswer("The uploaded file exceeds the size limit.");
        refusal.insert("errorcode", kTooLargeErrorCode);
        return refusal;
    }
    // std::function needs a callable that can be copied, and the request is handed on by move, so
    // a shared pointer carries it. Capturing `this` relies on hashFileInSteps, which drops the
    // callable unused once the owner has gone.
    const auto announce = [this, file, localPath, callback,
                           request = std::make_shared<decltype(request)>(std::move(request))](
                              const QString &md5, qint64 size) {
        if (md5.isEmpty()) {
            failUpload(callback, "localFile open failed.");
            return;
        }
        // The size is the count of bytes hashed, not the one that QFileInfo gave earlier, so size
        // and digest describe the same content. The type is the last suffix alone: "plan.tar.gz"
        // gives "gz".
        fillHubRequest(**request, {{"file_size", size},
                                   {"file_md5", md5},
                                   {"file_name", file.fileName()},
                                   {"file_type", file.suffix()}});
        m_uploadNetwork->send(
            std::move(*request), this,
            onSameAccount("an upload", [this, localPath, callback, md5](INetworkReply *reply) {
                handleUploadLinkReply(reply, localPath, callback, md5);
            }));
    };
    if (!hashFileInSteps(file, this, announce))
        return errorAnswer("localFile open failed.");
    return {};
}

void KVireoSketcheryAPI::handleUploadLinkReply(INetworkReply *reply, const QString &localPath,
                                               const QString &callback, const QString &announcedMd5)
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
        putFile(link, headers, fileId, localPath, callback, announcedMd5);
    else if (!fileId.isEmpty()) // The hub has this content already.
        completeUpload(callback, fileId);
    else
        failUpload(callback, "service not return data.");
}

// True means only that the request was handed over for sending: the outcome comes through
// handlePutFileReply. Each false follows a failUpload, so the page has been told and the caller
// need not act.
bool KVireoSketcheryAPI::putFile(const QString &uploadLink, const QJsonObject &headers,
                                 const QString &fileId, const QString &localPath,
                                 const QString &callback, const QString &announcedMd5)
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
    // The body is named by its path and read apart from the hashing, so it may differ from what
    // the hub was told; handlePutFileReply compares the two.
    request->setBodyFromFile(localPath);
    m_uploadNetwork->send(
        std::move(request), this,
        onSameAccount("an upload", [this, fileId, callback, announcedMd5](INetworkReply *reply) {
            handlePutFileReply(reply, fileId, callback, announcedMd5);
        }));
    return true;
}

void KVireoSketcheryAPI::handlePutFileReply(INetworkReply *reply, const QString &fileId,
                                            const QString &callback, const QString &announcedMd5)
{
    // The digests are compared as text with regard to case, and the announced one is in lower
    // case.
    if (!hasSucceeded(reply))
        failUpload(callback, "putFile request failed.");
    else if (reply->sentBodyMd5()
             != announcedMd5) // It is read as it goes out, and may have changed.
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

// Reached after a confirmed finish, and directly when the hub already held the content; the page
// gets the same answer in both cases.
void KVireoSketcheryAPI::completeUpload(const QString &callback, const QString &fileId)
{
    const QJsonObject outcome = okAnswer({{"uploadFileId", fileId}});
    callbackToJS(callback, JsonHelper::convertQJsonToString(outcome), false);
}

// Returns false in every case, so that a step can report and leave in one statement.
bool KVireoSketcheryAPI::failUpload(const QString &callback, const QString &message)
{
    callbackToJS(callback, JsonHelper::convertQJsonToString(errorAnswer(message)), false);
    return false;
}
