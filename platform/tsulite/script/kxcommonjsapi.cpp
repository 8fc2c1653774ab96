/*
 * Answers the calls of the suite's own pages for account data, HTTP requests, web dialogs and the
 * login confirmation id. Methods read their arguments from the call's context and write into its
 * result, where setResult() merges entries. HTTP answers come later: requestParams() builds the
 * request, and sendRequest() keeps a copy of the context and publishes it when the task ends. The
 * table of open requests serves both page limits, the number in flight and the bytes they hold
 * together.
 */
#include "tsulite/script/kxcommonjsapi.h"

#include "tsulite/app/jsonhelper.h"
#include "tsulite/app/kaccountsdkproxy.h"
#include "tsulite/app/kcoreapplication.h"
#include "tsulite/lite/klitestyle.h"
#include "tsulite/script/kxjsapiskinhandler.h"
#include "tsulite/script/kxpagelimits.h"
#include "tsulite/web/browsing.h"
#include "tsulite/web/kxcommonwebdialog.h"
#include "tsulite/web/kxwebviewcontainer.h"

#include <kdownload/kdownloadtask.h>
#include <zeb/guardlet.h>
#include <zeb/profile.h>

#include <QJsonDocument>
#include <QNetworkReply>
#include <QUuid>

namespace tsulite {
namespace {

constexpr QSize kWebDialogSize(900, 600);
constexpr char kIllegalUrl[] = "the url is not an http or https address";

QString urlArgument(const KxWebViewJSContext &context)
{
    return context.getValue("url").toString();
}

/// Null while signed out.
const kacctoutsdk::KAccount *currentAccount()
{
    const KCoreApplication *app = KCoreApplication::instance();
    const auto *account =
        app && app->getAccountSDK() ? app->getAccountSDK()->getAccount({}) : nullptr;
    // An account object that is not logged in counts as none, so callers need to test for null
    // only.
    return account && account->isLoggedIn() ? account : nullptr;
}

// Builds what httpGet() and httpPost() have in common. Account cookies go in only when the caller
// asks for them.
KDownloadParams requestParams(const KxWebViewJSContext &context, bool withAccount)
{
    KDownloadParams params;
    params.setUrl(urlArgument(context));
    // A missing or unreadable timeout converts to 0 and leaves the default of the parameters
    // alone.
    if (const int timeout = context.getValue("timeout").toInt(); timeout > 0)
        params.setTimeout(timeout);

    const QVariantMap headers = context.getValue("header").toMap();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        // Cookies come in through the "cookie" argument alone, where each pair is checked. The
        // header of that name is built below from the merged list.
        if (it.key().compare("Cookie", Qt::CaseInsensitive) != 0)
            params.setHeader(it.key(), it.value().toString());
    }

    QList<QNetworkCookie> cookies;
    if (withAccount)
        cookies = kacctoutsdk::accountCookies(params.url());
    // Runs after the account's cookies are in the list, so a page's cookie replaces an account
    // cookie of the same name.
    KxCommonJsApi::organizeCookieData(context.getValue("cookie").toMap(), cookies);
    if (!cookies.isEmpty())
        params.setHeader("Cookie", kacctoutsdk::cookieHeader(cookies));
    return params;
}

// Shapes the outcome that a page gets for success and failure alike. A body of {"a":1} arrives as
// an object, while one that is not a JSON object or array, such as "hello", arrives as text.
QVariantMap httpOutcome(KxCommonJsApi::ErrorCode code, int networkError, const QByteArray &body)
{
    const QJsonDocument json = QJsonDocument::fromJson(body);
    return {{"error_code", KxCommonJsApi::errorCodeString(code)},
            {"network_error_code", networkError},
            {"data", json.isNull() ? QVariant(QString::fromUtf8(body)) : json.toVariant()}};
}

} // namespace

KxCommonJsApi::KxCommonJsApi(KxWebViewJsApiRunner *runner)
    : KxWebViewAsynJSObject(runner)
{
}

void KxCommonJsApi::initHandlers()
{
    // The base class registers its own handlers first; the skin handler then gets this object both
    // as its parent and as its script object.
    KxWebViewAsynJSObject::initHandlers();
    setHandler("common.skin", new KxJSApiSkinHandler(this, this));
}

QWidget *KxCommonJsApi::hostWidget() const
{
    return container();
}

KxCommonWebDialog *KxCommonJsApi::createWebDialog(QWidget *parent, int width, int height,
                                                  bool modal, bool resizable)
{
    return new KxCommonWebDialog(parent, width, height, modal, resizable);
}

void KxCommonJsApi::onVipInfoChange(const QVariantMap &info)
{
    callbackToJS("onVipInfoChange", JsonHelper::variantMapSerialize(info), true);
}

// Merges instead of replacing: entries of other names stay, and an entry of the same name is
// overwritten. getUserLoginInfo() relies on this to extend the answer of checkUserLogin().
void KxCommonJsApi::setResult(KxWebViewJSContext &context, const QVariantMap &map)
{
    if (context.result().isNull()) // An empty map is an answer too.
        context.result() = Json::objectValue;
    const Json::Value entries = JsonHelper::variantMapToJsonValue(map);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        context.result()[it.name()] = *it;
}

void KxCommonJsApi::setResult(KxWebViewJSContext &context, const QVariant &value)
{
    setResult(context, QVariantMap{{"result", value}});
}

QString KxCommonJsApi::formatResult(const QVariant &value, const QString &name)
{
    return JsonHelper::variantMapSerialize({{name, value}});
}

// Pages see these texts as "error_code". A value outside the enumeration falls through to
// "unknown_error".
QString KxCommonJsApi::errorCodeString(ErrorCode code)
{
    switch (code) {
    case NoError:
        return "no_error";
    case JsonError:
        return "json_error";
    case NetworkError:
        return "network_error";
    case TimeoutError:
        return "timeout";
    }
    return "unknown_error";
}

// A map keeps its keys sorted, so the pairs come in key order. {"a b": 1, "c": "x&y"} gives
// "a%20b=1&c=x%26y", and an empty map gives an empty body.
QByteArray KxCommonJsApi::organizePostData(const QVariantMap &data)
{
    QByteArrayList pairs;
    for (auto it = data.begin(); it != data.end(); ++it) {
        // A value with no string form, such as a nested map, is turned into text by the helper.
        const QString value =
            it->canConvert<QString>() ? it->toString() : JsonHelper::convertVariantToString(*it);
        pairs << QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(value);
    }
    return pairs.join('&');
}

void KxCommonJsApi::organizeCookieData(const QVariantMap &cookies, QList<QNetworkCookie> &list)
{
    for (auto it = cookies.begin(); it != cookies.end(); ++it) {
        const QString pair = it.key() + it->toString();
        // A semicolon would end the pair in the Cookie header and begin another cookie. Testing
        // name and value joined covers both at once; a pair that fails is skipped and the rest go
        // on.
        if (it.key().isEmpty() || pair.contains(';') || !isSafeHeaderText(pair))
            continue;
        const QNetworkCookie cookie(it.key().toUtf8(), it->toString().toUtf8());
        const auto hasSameName = [&cookie](const QNetworkCookie &other) {
            return other.name() == cookie.name();
        };
        // Goes by name alone, whatever the domain or path. With sid=1 and lang=en in the list, a
        // page's sid=2 leaves lang=en and sid=2.
        list.erase(std::remove_if(list.begin(), list.end(), hasSameName), list.end());
        list << cookie;
    }
}

int KxCommonJsApi::restrictionLevel() const
{
    return m_restrictionLevel;
}

void KxCommonJsApi::setRestrictionLevel(int level)
{
    m_restrictionLevel = level;
}

// Created on first use and owned by this object; later calls get the same manager.
QNetworkAccessManager *KxCommonJsApi::networkManager()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

KxLocalStorage *KxCommonJsApi::localStorage()
{
    return &m_localStorage;
}

QString KxCommonJsApi::loginConfirmId() const
{
    return m_loginConfirmId;
}

void KxCommonJsApi::checkUserLogin(KxWebViewJSContext &context)
{
    setResult(context, {{g_str_callstatus, g_str_ok}, {"logined", currentAccount() != nullptr}});
}

void KxCommonJsApi::getUserInfoCookie(KxWebViewJSContext &context)
{
    // The origin comes from the call's context, not from an argument that the page could choose.
    const QString cookie = kacctoutsdk::accountCookieHeader(context.origin());
    setResult(context, {{g_str_callstatus, g_str_ok}, {"cookie", cookie}});
}

// While signed out, the answer has only the call status and "logined" as false; the other entries
// are absent, not empty.
void KxCommonJsApi::getUserLoginInfo(KxWebViewJSContext &context)
{
    checkUserLogin(context);
    if (const kacctoutsdk::KAccount *account = currentAccount()) {
        const kacctoutsdk::AccountInfo info = account->info();
        setResult(context, {{"userid", info.userId},
                            {"nickname", info.nickname},
                            {"email", info.email},
                            {"companyid", info.companyId}});
    }
}

void KxCommonJsApi::httpGet(KxWebViewJSContext &context)
{
    // Only a page at level 0 sends the account's cookies along.
    sendRequest(context, requestParams(context, m_restrictionLevel == 0));
}

void KxCommonJsApi::httpPost(KxWebViewJSContext &context)
{
    const QVariant data = context.getValue("data");
    KDownloadParams params = requestParams(context, m_restrictionLevel == 0);
    params.setOperation(KDownloadParams::Post);
    // Raw data goes out as UTF-8 text. Otherwise anything but a map converts to an empty map, and
    // so to an empty body.
    params.setUploadData(context.getValue("bRawData").toBool() ? data.toString().toUtf8()
                                                               : organizePostData(data.toMap()));
    sendRequest(context, params);
}

// Starts the transfer and returns. The answer follows through publishResult(), except that an
// illegal address is reported at once on the call itself.
void KxCommonJsApi::sendRequest(KxWebViewJSContext &context, const KDownloadParams &params)
{
    if (!zeb::guardlet::KProcess::checkUrl(params.url())) {
        setError(context, kIllegalUrl);
        return;
    }
    // The copy outlives this call, because the task's handlers hold it until the transfer ends.
    KxWebViewJSContext reply = context;
    if (const QString callback = context.getValue("callback").toString(); !callback.isEmpty())
        reply.parse({}, callback, {});
    // Tested before the new request is entered, so the limit itself can be reached but not passed.
    if (m_requests.size() >= kMostPageRequests) {
        const QString refusal =
            QString("the page has %1 requests open already").arg(kMostPageRequests);
        // A refusal has the shape of a network failure, so the page handles it like any other.
        // Wrapping the map in a QVariant picks the overload that puts it under "result"; a bare
        // map would spread its entries over the answer.
        setResult(reply, QVariant(httpOutcome(NetworkError, QNetworkReply::OperationCanceledError,
                                              refusal.toUtf8())));
        publishResult(reply);
        return;
    }

    auto *task = new KDownloadTask(this);
    // Entered with 0 bytes at once, so that a request still waiting for data counts towards the
    // limit too.
    m_requests.insert(task, 0);
    const auto finish = [this, task, reply](ErrorCode code, int networkError,
                                            const QByteArray &body) {
        // This runs inside one of the task's own signals. Disconnecting first prevents a second
        // answer, and deleteLater() lets the signal return before the task goes.
        task->disconnect(this);
        task->deleteLater();
        // Frees the request's place and takes its bytes out of the page's sum.
        m_requests.remove(task);
        // A captured copy is const in this lambda, so the answer is written into a fresh one.
        KxWebViewJSContext answer = reply;
        setResult(answer, QVariant(httpOutcome(code, networkError, body)));
        publishResult(answer);
    };
    connect(task, &KDownloadTask::onSuccess, this,
            [finish, task] { finish(NoError, 0, task->getData()); });
    connect(task, &KDownloadTask::onError, this,
            [finish, task](TASKID, const KDownloadErrorInfo &error) {
                // The download library reports its time-out as one.
                const bool timedOut = error.errorCode == QNetworkReply::TimeoutError;
                // Whatever body has arrived is passed on along with the error code.
                finish(timedOut ? TimeoutError : NetworkError, error.errorCode, task->getData());
            });
    // The answer is parsed as JSON whenever it can be. A larger body fails as unknown content as
    // it is decoded; the page's replies together are counted as they arrive.
    const qint64 limit = maxReplySize("json");
    connect(task, &KDownloadTask::onProgress, this, [this, finish, task](TASKID, qint64 received) {
        // Each report replaces the one before, so it is taken as a running total and not as an
        // increment.
        m_requests[task] = received;
        // The sum covers all open requests of this object. The one whose report takes it over the
        // limit is ended; the others carry on.
        qint64 held = 0;
        for (const qint64 each : qAsConst(m_requests))
            held += each;
        // Deleting the task ends the transfer.
        if (held > maxPageReplyData())
            finish(NetworkError, QNetworkReply::UnknownContentError, {});
    });
    KDownloadParams limited = params;
    limited.setMaxBodySize(limit);
    // The signals are connected before the task is attached and run, so that an early failure
    // still reaches the page.
    task->attach(KDownloadMgr::defaultInstance()->createTask(limited));
    task->run();
}

// Tries the browser first and falls back to a dialog that is not modal. A refused address stops at
// the first condition and opens nothing.
void KxCommonJsApi::navigateOnNewWidget(KxWebViewJSContext &context)
{
    if (acceptUrlRequest("navigateOnNewWidget", context)
        && !openInBrowser(urlArgument(context), hostWidget()))
        showWebDialog(urlArgument(context), false);
}

void KxCommonJsApi::openFabelUnifyPayDlg(KxWebViewJSContext &context)
{
    if (acceptUrlRequest("openFabelUnifyPayDlg", context))
        showWebDialog(urlArgument(context), true);
}

// The status is set to ok here, before anything opens, so it tells that the request was accepted.
bool KxCommonJsApi::acceptUrlRequest(const QString &request, KxWebViewJSContext &context)
{
    if (!zeb::guardlet::KProcess::checkUrl(urlArgument(context))) {
        setError(context, kIllegalUrl);
        return false;
    }
    zeb::profile::recordShellCall(request, {{"url", urlArgument(context)}});
    context.result()[g_str_callstatus] = g_str_ok;
    return true;
}

void KxCommonJsApi::showWebDialog(const QUrl &url, bool modal)
{
    // At a factor of 1.5 the dialog measures 1350 by 900.
    const QSize size = kWebDialogSize * KLiteStyle::dpi();
    // createWebDialog() is virtual, and an override that returns null leaves nothing to show.
    if (auto *dialog = createWebDialog(hostWidget(), size.width(), size.height(), modal, true)) {
        dialog->load(url);
        dialog->show();
    }
}

void KxCommonJsApi::login(KxWebViewJSContext &)
{
    // 32 hexadecimal digits without braces or dashes. A further call replaces the id, and logout()
    // leaves it empty.
    m_loginConfirmId = QUuid::createUuid().toString(QUuid::Id128);
}

void KxCommonJsApi::logout(KxWebViewJSContext &)
{
    m_loginConfirmId.clear();
}

} // namespace tsulite
