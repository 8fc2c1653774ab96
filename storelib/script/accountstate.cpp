// The script methods about the signed-in user.

#include "storelib/script/kfabelcommonjsapi.h"

#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "core/services/serviceurls.h"
#include "core/services/storemodules.h"
#include "storelib/modules/storeinterfaces.h"
#include "storelib/profession/kuserprofessionhelper.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <zeb/settings.h>

#include <QSet>

namespace {

QString userInfoQueryUrl()
{
    const KCoreApplication *app = KCoreApplication::instance();
    if (!app || !app->getDomainMgr())
        return {};
    if (zeb::zcap::support("FabelOnlineUserInfoQuery"))
        return serviceDomainUrl("ppt_beautify") + "/user/v1/all_info_v6";
    return serviceDomainUrl("fabelapiquelm") + "/proxy/client/user/v1/all_info_v6";
}

const KxWebViewContainer *enclosingView(const QObject *object)
{
    while (object && !qobject_cast<const KxWebViewContainer *>(object))
        object = object->parent();
    return static_cast<const KxWebViewContainer *>(object);
}

} // namespace

void KFabelCommonJsApi::getUserAccountInfoState(KxWebViewJSContext &context)
{
    reportLegacyWebApiUse();
    const QString callback = context.getValue("callback").toString();
    const bool forceUpdate = context.getValue("forceUpdate").toBool();
    const auto onResult = [self = QPointer(this), callback](const IUserInfoQueryResult &result) {
        if (self)
            self->onUserAccountInfoResult(callback, result);
    };

    emit sig_queryUserAccountInfoState();
    registerUserInfoConsumer();
    if (IKFabelUserInfo *userInfo = getFabelUserInfo())
        userInfo->queryAccountState(getModuleName(), onResult, forceUpdate);
}

void KFabelCommonJsApi::reportLegacyWebApiUse() const
{
    const KxWebViewContainer *view = enclosingView(this);
    if (!view)
        return;
    static QSet<QString> reportedUrls;
    const QString url = view->url().toString();
    if (reportedUrls.contains(url))
        return;
    reportedUrls.insert(url);
    postSREMonitor({.module = "fabel_legacy_web_api",
                    .category = "getUserAccountInfoState",
                    .message = {},
                    .extra = {{"web_version", "web1"}, {"url", url}}});
}

void KFabelCommonJsApi::registerUserInfoConsumer()
{
    IKFabelUserInfo *userInfo = getFabelUserInfo();
    const QString name = getModuleName();
    if (KUserInfoConsumer known; userInfo && !userInfo->findConsumer(name, known))
        userInfo->registerConsumer({name, name, getModuleVersion(), {}, {}, {userInfoQueryUrl()}});
}

void KFabelCommonJsApi::onUserAccountInfoResult(const QString &callback,
                                                const IUserInfoQueryResult &result)
{
    // The status is that of the call. Pages tell a failed query by its state.
    const QVariantMap answer{{g_str_callstatus, g_str_ok},
                             {"result", QVariantMap{{"state", result.state}}}};
    callbackToJS(callback, JsonHelper::variantMapSerialize(answer), true);

    const QString outcome =
        result.errorCode == 0
            ? "result queryResult: " + result.state
            : QString("result error queryResult: %1 respInfo: %2")
                  .arg(result.state, JsonHelper::variantMapSerialize(result.responseInfo));
    logInfo(getModuleName(), "KFabelCommonJsApi::getUserAccountInfoState:" + outcome);
}

void KFabelCommonJsApi::login(KxWebViewJSContext &context)
{
    KxCommonJsApi::login(context);
    QVariantMap args = parseContextArgs(context);
    args["confirmId"] = loginConfirmId();
    if (IKFabelAccountServices *services = getFabelAccountServices())
        services->login(args);
}

void KFabelCommonJsApi::logout(KxWebViewJSContext &context)
{
    KxCommonJsApi::logout(context);
    if (IKFabelAccountServices *services = getFabelAccountServices())
        services->logout(parseContextArgs(context));
}

void KFabelCommonJsApi::onUserInfoChange(int /*loggedIn*/)
{
    m_userInfoChangeTime = QDateTime::currentMSecsSinceEpoch();
}

void KFabelCommonJsApi::getUserProfessionNew(KxWebViewJSContext &context)
{
    static KUserProfessionHelper helper;
    setResult(context, QVariantMap{{"profession", helper.profession()}});
}
