// The script methods that send a page's HTTP requests and open its event streams.

#include "storelib/script/kfabelcommonjsapi.h"

#include "core/services/account.h"
#include "core/services/accountcookies.h"
#include "core/services/moduleidentity.h"
#include "core/services/storemodules.h"
#include "storelib/http/kfabelcommonhttpaccess.h"
#include "storelib/http/kfabelpagecookiejar.h"

#include <kdownload/kdownloadparams.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/script/kxpagelimits.h>
#include <tsulite/script/kxscriptchannel.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookieJar>

using tsulite::KxCommonJsApi;

namespace {

constexpr int kDefaultTimeoutMs = 30000;
constexpr int kStreamTimeoutMs = 5000;
constexpr char kJsonType[] = "json";
constexpr char kRequestWork[] = "a store page's request";
constexpr char kStreamWork[] = "a store page's event stream";

/// With any other scheme, a page could read local files.
bool isWebUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https");
}

/// Empty for an address that a page may not ask for, so that the request fails as a network error.
QUrl requestUrl(const QVariantMap &args)
{
    const QString text = args["url"].toString();
    const QUrl url = args.value("bEncode", true).toBool()
                         ? QUrl(text, QUrl::TolerantMode)
                         : QUrl(QUrl::fromPercentEncoding(text.toUtf8()), QUrl::StrictMode);
    return isWebUrl(url) ? url : QUrl();
}

/// The page's headers or cookies, without those that could break out of their line.
QVariantMap safeEntries(const QVariant &given)
{
    const QVariantMap entries = given.toMap();
    QVariantMap safe;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (isSafeHeaderText(it.key()) && isSafeHeaderText(it->toString()))
            safe.insert(it.key(), *it);
    }
    return safe;
}

/// A jar keeps no more for a host, so earlier ones would go again at once, after work that would
/// grow with the square of their number. They go into the jar in the map's order.
QVariantMap newestCookies(QVariantMap cookies)
{
    while (cookies.size() > KFabelPageCookieJar::kMostForAHost)
        cookies.erase(cookies.begin());
    return cookies;
}

/// The headers, with no more in "Cookie" than a jar keeps for a host.
QVariantMap withNewestHeaderCookies(QVariantMap headers)
{
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        const QStringList pairs = it->toString().split(';');
        if (pairs.size() > KFabelPageCookieJar::kMostForAHost)
            *it = pairs.mid(pairs.size() - KFabelPageCookieJar::kMostForAHost).join(';');
    }
    return headers;
}

QByteArray requestBody(const QVariantMap &args)
{
    return args["bRawData"].toBool() ? args["data"].toString().toUtf8()
                                     : KxCommonJsApi::organizePostData(args["data"].toMap());
}

void storePageCookies(QNetworkCookieJar &jar, const QUrl &url, const QVariantMap &cookies,
                      bool eraseFormer)
{
    QList<QNetworkCookie> list = jar.cookiesForUrl(url);
    if (eraseFormer) {
        for (const QNetworkCookie &cookie : std::exchange(list, {}))
            jar.deleteCookie(cookie);
    }
    KxCommonJsApi::organizeCookieData(cookies, list);
    jar.setCookiesFromUrl(list, url);
}

/// Without a policy a redirect would pass for the answer. Cookies must not follow one elsewhere.
void allowRedirects(QNetworkRequest &request, const QNetworkCookieJar &jar)
{
    const bool hasCookies =
        request.hasRawHeader("Cookie") || !jar.cookiesForUrl(request.url()).isEmpty();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         hasCookies ? QNetworkRequest::SameOriginRedirectPolicy
                                    : QNetworkRequest::NoLessSafeRedirectPolicy);
}

QString bodyText(const KFabelCommonHttpAccess &access)
{
    return QString::fromUtf8(access.responseData().constData(), access.responseData().size());
}

/// Undefined unless the body is a JSON object or array with something in it. It stays in Qt's
/// form: through variants it would take three times the memory.
QJsonValue bodyJson(const KFabelCommonHttpAccess &access)
{
    const QJsonDocument json = QJsonDocument::fromJson(access.responseData());
    if (!json.object().isEmpty())
        return json.object();
    if (!json.array().isEmpty())
        return json.array();
    return QJsonValue::Undefined;
}

/// The JSON text of {"result": {"error_code", "network_error_code", "network_start_time",
/// "network_end_time", "data"}}. Times are in milliseconds since 1970.
QString httpAnswer(qint64 startTime, qint64 endTime, KxCommonJsApi::ErrorCode code,
                   int networkError, const QJsonValue &data)
{
    const QJsonObject outcome{{"error_code", KxCommonJsApi::errorCodeString(code)},
                              {"network_error_code", networkError},
                              {"network_start_time", QString::number(startTime)},
                              {"network_end_time", QString::number(endTime)},
                              {"data", data}};
    return JsonHelper::convertQJsonToString({{"result", outcome}});
}

QString httpAnswer(const KFabelCommonHttpAccess &access, KxCommonJsApi::ErrorCode code,
                   int networkError, const QJsonValue &data)
{
    return httpAnswer(access.startTime(), access.startTime() + access.elapsed(), code, networkError,
                      data);
}

QString tooManyRequests()
{
    return QString("the page has %1 requests and event streams open already")
        .arg(tsulite::kMostPageRequests);
}

KxCommonJsApi::ErrorCode transferOutcome(const KFabelCommonHttpAccess &access)
{
    if (access.hasError())
        return KxCommonJsApi::NetworkError;
    return access.isTimeout() ? KxCommonJsApi::TimeoutError : KxCommonJsApi::NoError;
}

} // namespace

void KFabelCommonJsApi::httpGet(KxWebViewJSContext &context)
{
    if (const QVariantMap args = parseContextArgs(context);
        !args.isEmpty() && admitsRequest(args)) {
        const QNetworkRequest request = buildRequest(args, QNetworkAccessManager::GetOperation);
        createHttpAccess(networkManager()->get(request), args, "get");
    }
}

void KFabelCommonJsApi::httpPost(KxWebViewJSContext &context)
{
    if (const QVariantMap args = parseContextArgs(context);
        !args.isEmpty() && admitsRequest(args)) {
        const QNetworkRequest request = buildRequest(args, QNetworkAccessManager::PostOperation);
        createHttpAccess(networkManager()->post(request, requestBody(args)), args, "post");
    }
}

void KFabelCommonJsApi::httpDelete(KxWebViewJSContext &context)
{
    if (const QVariantMap args = parseContextArgs(context);
        !args.isEmpty() && admitsRequest(args)) {
        const QNetworkRequest request = buildRequest(args, QNetworkAccessManager::DeleteOperation);
        createHttpAccess(networkManager()->deleteResource(request), args, "delete");
    }
}

bool KFabelCommonJsApi::admitsRequest(const QVariantMap &args)
{
    if (m_httpAccesses.size() + m_streams.size() < size_t(tsulite::kMostPageRequests))
        return true;
    if (const QString callback = args["callback"].toString(); !callback.isEmpty()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        callbackToJS(callback,
                     httpAnswer(now, now, NetworkError, QNetworkReply::OperationCanceledError,
                                tooManyRequests()),
                     true);
    }
    return false;
}

QNetworkRequest KFabelCommonJsApi::buildRequest(const QVariantMap &args,
                                                QNetworkAccessManager::Operation operation)
{
    QNetworkRequest request(requestUrl(args));
    QNetworkCookieJar *jar = networkManager()->cookieJar();
    const QVariantMap cookies = newestCookies(safeEntries(args["cookie"]));
    if (!args["cookie"].toMap().isEmpty())
        storePageCookies(*jar, request.url(), cookies, args["eraseHisCookie"].toBool());

    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    // Left to itself QtNetwork would inflate the body: without a limit, and even if it is cut
    // short.
    request.setRawHeader("Accept-Encoding", "deflate");
    if (operation == QNetworkAccessManager::PostOperation)
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const QVariantMap headers = withNewestHeaderCookies(safeEntries(args["header"]));
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it->toString().toUtf8());

    attachRequestCookies(jar, request, operation, cookies, headers);
    allowRedirects(request, *jar);
    return request;
}

void KFabelCommonJsApi::createHttpAccess(QNetworkReply *reply, const QVariantMap &args,
                                         const QString &method)
{
    const int timeout = args["timeout"].toInt();
    auto *access = new KFabelCommonHttpAccess(reply, args["callback"].toString(),
                                              args.value("type", kJsonType).toString(),
                                              timeout > 0 ? timeout : kDefaultTimeoutMs);
    access->setMethod(method);
    connect(access, &KFabelCommonHttpAccess::done, this, &KFabelCommonJsApi::onHttpAccessDone);
    // Each reply keeps to its own limit; together they keep to the page's.
    connect(reply, &QNetworkReply::readyRead, access, [this, access] {
        const auto isThis = [access](const PageRequest &request) {
            return request.access == access;
        };
        if (heldReplyData() > tsulite::maxPageReplyData()
            && std::any_of(m_httpAccesses.begin(), m_httpAccesses.end(), isThis))
            access->failOnContent(QNetworkReply::UnknownContentError);
    });
    m_httpAccesses.push_back({access, AccountStamp()});
    access->start();
}

void KFabelCommonJsApi::onHttpAccessDone(KFabelCommonHttpAccess *access)
{
    const auto found =
        std::find_if(m_httpAccesses.begin(), m_httpAccesses.end(),
                     [access](const PageRequest &request) { return request.access == access; });
    if (!access || found == m_httpAccesses.end())
        return;
    // The next user's page must not be given what the previous user asked for.
    if (found->account.isCurrent())
        answerHttpAccess(*access);
    else
        logWorkOfEarlierAccount(kRequestWork);
    m_httpAccesses.erase(found);
    access->deleteLater();
}

qint64 KFabelCommonJsApi::heldReplyData() const
{
    qint64 held = 0;
    for (const PageRequest &request : m_httpAccesses)
        held += request.access->heldBytes();
    return held;
}

void KFabelCommonJsApi::answerHttpAccess(const KFabelCommonHttpAccess &access)
{
    if (access.callback().isEmpty())
        return;
    const bool wantsJson = access.type() == kJsonType;
    ErrorCode code = transferOutcome(access);
    QString answer;
    if (!wantsJson && code == NoError) {
        answer = JsonHelper::convertVariantToString(bodyText(access)); // As `callbackToJSRaw` does.
    } else {
        QJsonValue data = wantsJson ? bodyJson(access) : QJsonValue::Undefined;
        if (data.isUndefined()) {
            data = bodyText(access);
            code = code == NoError ? JsonError : code;
        }
        answer = httpAnswer(access, code, access.errorCode(), data);
    }
    // What the page cannot be given fails as a body beyond the limit does.
    if (!KxScriptChannel::canCarry(access.callback(), answer))
        answer = httpAnswer(access, NetworkError, QNetworkReply::UnknownContentError, QString());
    callbackToJS(access.callback(), answer, true);
}

void KFabelCommonJsApi::ssePost(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (args.isEmpty())
        return;
    if (m_httpAccesses.size() + m_streams.size() >= size_t(tsulite::kMostPageRequests)) {
        setError(context, tooManyRequests());
        setResult(context, QVariantMap());
        return;
    }
    QVariantMap headers = safeEntries(args["header"]);
    headers["Cookie"] = safeEntries(args["cookie"]);
    const QVariantMap params{
        {"data", requestBody(args)}, {"header", headers}, {"bRawData", args["bRawData"].toBool()}};

    const QUrl url(args["url"].toString(), QUrl::TolerantMode);
    QString sessionId;
    if (IKFabelNetWork *network = getFabelNetWork(); network && isWebUrl(url)) {
        sessionId = network->startStream(url.toString(QUrl::FullyEncoded), params,
                                         IKFabelNetWork::StreamRequest, getModuleName(),
                                         getModuleVersion(), {}, {}, {}, /*cached=*/false,
                                         kStreamTimeoutMs, /*retries=*/0, /*withCookies=*/true);
    }
    if (!sessionId.isEmpty())
        m_streams.push_back({sessionId, AccountStamp()});
    setResult(context,
              sessionId.isEmpty() ? QVariantMap() : QVariantMap{{"session_id", sessionId}});
}

void KFabelCommonJsApi::sseRead(KxWebViewJSContext &context)
{
    const QString sessionId = context.getValue("session_id").toString();
    IKFabelNetWork *network = sessionId.isEmpty() ? nullptr : getFabelNetWork();
    if (!network)
        return;
    const auto stream =
        std::find_if(m_streams.begin(), m_streams.end(), [&sessionId](const PageStream &stream) {
            return stream.sessionId == sessionId;
        });
    // A stream of another page, or of none, goes on as before.
    const AccountStamp account = stream != m_streams.end() ? stream->account : AccountStamp();
    if (!account.isCurrent()) {
        logWorkOfEarlierAccount(kStreamWork);
        closeStream(sessionId);
        return;
    }
    const QString callback = context.getValue("callback").toString();
    network->readStream(
        sessionId, [self = QPointer(this), callback, account, sessionId](const QVariantMap &batch) {
            if (!self)
                return;
            if (account.isCurrent()) {
                self->callbackToJS(callback, JsonHelper::variantMapSerialize(batch), true);
            } else {
                logWorkOfEarlierAccount(kStreamWork);
                self->closeStream(sessionId);
            }
        });
}

void KFabelCommonJsApi::sseClose(KxWebViewJSContext &context)
{
    closeStream(context.getValue("session_id").toString());
}

void KFabelCommonJsApi::closeStream(const QString &sessionId)
{
    std::erase_if(m_streams,
                  [&sessionId](const PageStream &stream) { return stream.sessionId == sessionId; });
    if (IKFabelNetWork *network = sessionId.isEmpty() ? nullptr : getFabelNetWork())
        network->closeStream(sessionId);
}
