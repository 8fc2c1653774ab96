#include "storelib/shop/kxfabelresourcehandler.h"

#include "storelib/shop/kxresourceshopcontroller.h"

namespace {

void answerOk(KxWebViewJSContext &context, const Json::Value &result)
{
    context.result()[g_str_callstatus] = g_str_ok;
    context.result()[g_str_errormsg] = g_str_ok;
    context.result()["result"] = result;
}

} // namespace

void KxFabelResourceHandler::openSplitResourceShop(KxWebViewJSContext &context)
{
    const QString appId = requireAppId(context);
    if (appId.isEmpty())
        return;
    emit beforeOpenResourceShop();
    answerOk(context, KxResourceShopController::openSplitShop(appId, parseContextArgs(context)));
}

void KxFabelResourceHandler::setOpenSplitResourceShopMode(KxWebViewJSContext &context)
{
    const QString appId = requireAppId(context);
    if (appId.isEmpty())
        return;
    const QVariantMap args = parseContextArgs(context);
    if (!args.contains("mode")) {
        setError(context, "mode can not be empty.");
        return;
    }
    KxResourceShopController::setSplitShopMode(appId, args["mode"].toInt());
    answerOk(context, true);
}

void KxFabelResourceHandler::getOpenSplitResourceShopMode(KxWebViewJSContext &context)
{
    if (const QString appId = requireAppId(context); !appId.isEmpty())
        answerOk(context, KxResourceShopController::splitShopMode(appId));
}

QString KxFabelResourceHandler::requireAppId(KxWebViewJSContext &context)
{
    const QString appId = parseContextArgs(context).value("appId").toString();
    if (appId.isEmpty())
        setError(context, "appId can not be empty.");
    return appId;
}
