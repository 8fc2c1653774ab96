// What a page may ask about its host, answered at once.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/shellqueries.h"
#include "service/entitlements.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/lite/klitestyle.h>
#include <tsulite/web/kxwebviewcontainer.h>

#include <QJsonArray>

void KVireoSketcheryAPI::querySupportInterface(KxWebViewJSContext &context)
{
    for (const char *capability :
         {"knewdocs2020", "isDarkSkin", "getDownloadDefaultPath", "isFileExist",
          "downloadOptimized", "cancelDownloadTask", "openLocalFile", "saveBase64Img",
          "jumpStartPageSupport", "jumpNewDocsPageSupport"})
        answer(context, {{capability, "true"}});
    emit sigWebScriptReady();
}

void KVireoSketcheryAPI::isDarkSkin(KxWebViewJSContext &context)
{
    answer(context,
           okAnswer({{"dark", isShellDarkSkin() ? "true" : "false"}, {"message", "success"}}));
}

void KVireoSketcheryAPI::getMerchandiseSkus(KxWebViewJSContext &context)
{
    const QStringList products = context.getValue("skus").toStringList();
    answer(context, okAnswer({{"skus", queryMerchandiseSkuExpiry(products)}}));
}

void KVireoSketcheryAPI::getWebviewTopLeft(KxWebViewJSContext &context)
{
    const QWidget *view = container() ? container()->getWebView() : nullptr;
    if (!view) {
        answer(context, errorAnswer("get container failed."));
        return;
    }
    const QPoint corner = view->mapToGlobal({0, 0});
    const double scale = KLiteStyle::dpi() > 0 ? KLiteStyle::dpi() : 1;
    answer(context, okAnswer({{"x", int(corner.x() / scale)}, {"y", int(corner.y() / scale)}}));
}

void KVireoSketcheryAPI::jumpToNewDocSpecificTab(KxWebViewJSContext &context)
{
    const QString params = JsonHelper::variantMapSerialize(context.getValue("params").toMap());
    emit jumpToNewDocSpecificTab(textArg(context, "tabId", "tabMytpl"), params);
}
