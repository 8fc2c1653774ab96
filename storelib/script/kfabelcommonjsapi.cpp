#include "storelib/script/kfabelcommonjsapi.h"

#include "core/services/reporting.h"
#include "core/services/storemodules.h"
#include "storelib/http/kfabelcommonhttpaccess.h"
#include "storelib/http/kfabelpagecookiejar.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kloginservice.h>

KFabelCommonJsApi::KFabelCommonJsApi(KxWebViewJsApiRunner *runner, QWidget *host)
    : KxCommonJsApi(runner)
    , m_hostWidget(host)
{
    // A jar of Qt's own would keep whatever a page and its servers set, and take longer to read at
    // each request.
    networkManager()->setCookieJar(new KFabelPageCookieJar);
    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->loginService()) {
        connect(app->loginService(), &KLoginService::userInfoChange, this,
                &KFabelCommonJsApi::onUserInfoChange);
    }
}

KFabelCommonJsApi::~KFabelCommonJsApi()
{
    // Before the network manager goes: its replies would report their end to half an object.
    for (const PageRequest &request : m_httpAccesses)
        delete request.access;
    if (IKFabelNetWork *network = m_streams.empty() ? nullptr : getFabelNetWork()) {
        for (const PageStream &stream : m_streams)
            network->closeStream(stream.sessionId);
    }
}

QString KFabelCommonJsApi::GetModuleName()
{
    return moduleName();
}

QWidget *KFabelCommonJsApi::GetHostWidget()
{
    return m_hostWidget;
}

void KFabelCommonJsApi::NotifyJsHidePreview()
{
    notifyJsHidePreview();
}

void KFabelCommonJsApi::CallbackToJS(const QString &name, const QString &json, bool isBase64)
{
    callbackToJS(name, json, isBase64);
}

void KFabelCommonJsApi::notifyWebPageInitialed(KxWebViewJSContext &)
{
    emit webPageInitialed();
}

void KFabelCommonJsApi::webLoadFinish(KxWebViewJSContext &)
{
    emit webPageInitialed();
}

void KFabelCommonJsApi::onScriptReady(KxWebViewJSContext &)
{
    emit webScriptReady();
}

void KFabelCommonJsApi::notifyWebPerfCollect(KxWebViewJSContext &)
{
    emit sig_notifyWebPerfCollect();
}

void KFabelCommonJsApi::showWindow(KxWebViewJSContext &)
{
    emit showView();
}

void KFabelCommonJsApi::onVipInfoChange(const QVariantMap &info)
{
    KxCommonJsApi::onVipInfoChange(info);
}

void KFabelCommonJsApi::writeLogInfo(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    const bool isError = args["level"].toString() == "error";
    (isError ? logError : logInfo)("KFabelCommonJsApi",
                                   "--XX jscall XX-- " + args["text"].toString());
}

void KFabelCommonJsApi::registPushUIEventHandler(KxWebViewJSContext &context)
{
    const QString handler = parseContextArgs(context).value("handler").toString();
    if (handler.isEmpty())
        return;
    m_pushUIHandler = handler;
    onPushUIEventHandlerRegistered();
}
