// The login check. Its answer grows in three stages: the account, the session, the user record.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/account.h"
#include "core/services/formencoding.h"
#include "core/services/reporting.h"
#include "core/services/serviceurls.h"
#include "service/driverequests.h"
#include "service/entitlements.h"
#include "service/kencryptedsessionmgr.h"
#include "service/servicereply.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/web/kxwebviewcontainer.h>

#include <QJsonArray>
#include <QVariant>

#include <algorithm>

namespace {

/// For a page that reads its answer as script text.
QString escapedNickname(QString name)
{
    name.replace('\\', "\\\\").replace('"', "\\\"");
    name.replace('\b', "\\b").replace('\f', "\\f").replace('\n', "\\n");
    name.replace('\r', "\\r").replace('\t', "\\t");
    return name.remove('\a').remove('\v');
}

/// True counts as 1, and a number keeps its whole part. A text is read as digits.
qint64 integerOf(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString().toLongLong();
    if (!value.isDouble())
        return 0;
    if (const QVariant exact = value.toVariant(); exact.type() == QVariant::LongLong)
        return exact.toLongLong();
    // Beyond about 9.2e18 the cast would be undefined.
    constexpr double kLimit = 9.2e18;
    return qint64(std::clamp(value.toDouble(), -kLimit, kLimit));
}

QJsonObject membershipOf(const QJsonValue &vip)
{
    const auto integer = [&vip](const char *key) { return integerOf(vip[key]); };
    return {{"enabled", vip["enabled"].toArray()},
            {"expire_time", integer("expire_time")},
            {"has_ad", integer("has_ad")},
            {"memberid", integer("memberid")},
            {"name", textOf(vip["name"])}};
}

void postAccountError(const KxWebViewJSContext &check, const QString &position,
                      const KDownloadErrorInfo &failure)
{
    const auto field = [&check](const char *key) {
        return JsonHelper::convertJsonValueToString(check.result()[key]);
    };
    postDataCollectEvent("fabel_sketchery_accounterror",
                         {{"retry", check.property("retry").toBool() ? "1" : "0"},
                          {"error_pos", position},
                          {"account_id", field("accountid")},
                          {"user_id", field("userid")},
                          {"logined", field("logined")},
                          {"user_type", field("usertype")},
                          {"enterprise", field("isEnterpriseAccount")},
                          // The event's readers expect the key. The session itself is a secret.
                          {"encrypted_session", ""},
                          {"desc", failure.description},
                          {"error_code", QString::number(failure.errorCode)},
                          {"http_status", QString::number(failure.httpStatus)},
                          {"url", percentEncoded(failure.url)}});
}

} // namespace

void KVireoSketcheryAPI::sketcheryCheckLogined(KxWebViewJSContext &context)
{
    KxWebViewJSContext &check = m_loginCheck.context;
    const bool isRetry = &context == &check;
    if (!isRetry)
        check = context;
    check.setProperty("retry", !isRetry);
    m_loginCheck.task = 0;
    m_loginCheck.isOpen = true;
    answerAccount();

    if (QByteArray cached; KEncryptedSessionMgr::instance()->getResponseData(cached))
        onReqEncryptedSessionSuccess(cached);
    else
        KEncryptedSessionMgr::instance()->request();
}

void KVireoSketcheryAPI::answerAccount()
{
    KxWebViewJSContext &check = m_loginCheck.context;
    const auto account = currentAccount() ? currentAccount()->info() : kacctoutsdk::AccountInfo();
    answer(check, {{"logined", isAccountLoggedIn()},
                   {"userid", account.userId},
                   {"nickname",
                    check.isResultBase64() ? account.nickname : escapedNickname(account.nickname)},
                   {"email", account.email},
                   {"usertype", getMembershipType()}});
}

/// Whatever arrives from now on is the next user's. An open check starts again for that user, and
/// is answered when the next user's session or its failure comes.
void KVireoSketcheryAPI::onSessionForgotten()
{
    if (Json::Value &fields = m_loginCheck.context.result(); fields.isObject()) {
        for (const char *key : {"accountid", "encrypted_session", "isEnterpriseAccount"})
            fields.removeMember(key);
    }
    if (m_loginCheck.isOpen) {
        answerAccount();
        m_loginCheck.task = 0; // A user record on its way is the previous user's.
    }
    if (KxWebViewContainer *view = webViewContainer()) {
        view->executeJavaScript("window.__SKETCHERY__="
                                + JsonHelper::variantMapSerialize({{"encrypted_session", ""}}));
    }
}

// Every bridge hears of every new session, whether or not its page has asked.
void KVireoSketcheryAPI::onReqEncryptedSessionSuccess(const QByteArray &response)
{
    const ServiceReply reply(response);
    const QString session = reply["encrypted_session"].toString();
    answer(m_loginCheck.context, {{"accountid", reply.text("accountid")}});
    emit updateEncryptedSession(session);
    if (session.isEmpty())
        answer(m_loginCheck.context, {{"isEnterpriseAccount", "true"}});
    else
        answer(m_loginCheck.context, {{"encrypted_session", session}});

    if (KxWebViewContainer *view = webViewContainer()) {
        view->executeJavaScript(
            "window.__SKETCHERY__="
            + JsonHelper::variantMapSerialize({{"encrypted_session", session}}));
    }
    if (m_loginCheck.task == 0)
        m_loginCheck.task = startTask(driveGetParams(serviceDomainUrl("vip") + "/userinfo"), {});
}

void KVireoSketcheryAPI::onReqEncryptedSessionFail(const QVariantMap &failure)
{
    failLoginCheck("account_id", {failure["errorCode"].toInt(), failure["httpStatusCode"].toInt(),
                                  failure["description"].toString(), failure["url"].toString()});
}

void KVireoSketcheryAPI::answerUserRecord(const QByteArray &body)
{
    if (const ServiceReply reply(body); reply.isObject()) {
        answer(m_loginCheck.context, {{"portraitUrl", textOf(reply["data"]["pic"])},
                                      {"vip", membershipOf(reply["data"]["vip"])},
                                      {"privileges", queryHeldPrivileges()},
                                      {"skus", queryMerchandiseSkuExpiry()}});
    } else {
        answerPlainly(m_loginCheck.context, failedAnswer("the user record is not a JSON object"));
    }
    m_loginCheck.isOpen = false;
    publishResult(m_loginCheck.context);
}

void KVireoSketcheryAPI::failLoginCheck(const QString &position, const KDownloadErrorInfo &failure)
{
    KxWebViewJSContext &check = m_loginCheck.context;
    postAccountError(check, position, failure);
    if (check.property("retry").toBool()) {
        sketcheryCheckLogined(check);
        return;
    }
    answerPlainly(check, failedAnswer(failure.description));
    m_loginCheck.isOpen = false;
    publishResult(check);
}
