#include "storelib/plugins/kfabeljsutilhandler.h"

#include "core/services/storemodules.h"
#include "storelib/plugins/kcommonevent.h"
#include "storelib/plugins/pluginpage.h"
#include "storelib/shortcuts/desktopshortcuts.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kpluginmanager.h>
#include <tsulite/script/kxcommonjsapi.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/window/kvireomainwindow.h>

#include <QCoreApplication>

namespace {

QVariantMap errorAnswer(const QString &message)
{
    return {{g_str_callstatus, g_str_error}, {g_str_errormsg, message}};
}

void answer(KxWebViewJSContext &context, const QVariantMap &entries)
{
    tsulite::KxCommonJsApi::setResult(context, entries);
}

void callPage(KxWebViewAsynJSObject *script, const QString &function, const QVariantMap &data)
{
    if (script)
        script->callbackToJS(function, JsonHelper::variantMapSerialize(data), true);
}

void reportShortcutResult(KxWebViewAsynJSObject *script, const QString &callback, bool success,
                          const QString &message)
{
    callPage(script, callback,
             {{g_str_callstatus, g_str_ok}, {g_str_errormsg, message}, {"success", success}});
}

QVariantMap featureListAnswer(const KPlugin *plugin)
{
    KPlugin::Attribute attribute;
    const bool known = plugin && plugin->getLocalAttr(attribute);
    return {{g_str_callstatus, g_str_ok}, {"featureList", known ? attribute.featureList : ""}};
}

void deliverFeatureList(KxWebViewAsynJSObject &script, KxWebViewJSContext context,
                        const KPlugin *loadedPlugin)
{
    answer(context, featureListAnswer(loadedPlugin));
    script.publishResult(context);
}

/// Has the page close and leave its tab to the one that opens next. False when it has no tab to
/// leave, in a window that needs one.
bool giveWay(KVireoPage *page, const KVireoMainWindow &window)
{
    if (window.headerbarType() != KVireoMainWindow::StandAloneHeaderbar) {
        const KVireoSubPage *subPage = page->initialSubPage();
        KVireoTab *tab = subPage ? subPage->getTab() : nullptr;
        if (!tab)
            return false;
        tab->setAllowReAttachSubwindow(true);
        tab->reAttachSubPage(nullptr);
    }
    QCoreApplication::postEvent(page, new KCommonEvent(KVireoPage::kCloseRequest));
    return true;
}

} // namespace

void KFabelJsUtilHandler::openVireoPluginPage(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context, true);
    const PageRequest request{.pluginName = args["pluginName"].toString(),
                              .pageType = args["pageType"].toString(),
                              .query = buildPageQuery(args),
                              .moveToNext = args["pageMoveToNext"].toBool()};
    if (request.pluginName.isEmpty())
        answer(context, {{"result", errorAnswer("plugin name can not be empty.")}});
    else if (request.pageType.isEmpty())
        answer(context, {{"result", errorAnswer("page type can not be empty.")}});
    else
        loadPluginAndOpenPage(request);
}

void KFabelJsUtilHandler::creatDesktopShortCut(KxWebViewJSContext &context)
{
    if (!requireArguments(context, {"callback", "icon", "argument", "shortCutName"}))
        return;
    const QVariantMap args = parseContextArgs(context, true);
    const ShortcutRequest request{.name = args["shortCutName"].toString(),
                                  .argument = args["argument"].toString(),
                                  .iconFileName = args["saveIconName"].toString(),
                                  .iconFolder = args["saveIconPath"].toString(),
                                  .description = args["description"].toString()};
    const QPointer<KxWebViewAsynJSObject> script(jsObject());
    const QString callback = args["callback"].toString();
    createDesktopShortcutWithIcon(this, args["icon"].toString(), request,
                                  [script, callback](bool success, const QString &message) {
                                      reportShortcutResult(script, callback, success, message);
                                  });
}

void KFabelJsUtilHandler::resolveDesktopShortCut(KxWebViewJSContext &context)
{
    if (!requireArguments(context, {"shortCutName", "argument"}))
        return;
    const QVariantMap args = parseContextArgs(context, true);
    ShortcutInfo info;
    const bool resolved = resolveDesktopShortcutInfo(args["shortCutName"].toString(), info);
    const QVariantMap targetInfo{{"target", info.target},
                                 {"targetArgument", info.targetArguments},
                                 {"iconPath", info.iconPath},
                                 {"iconIndex", info.iconIndex}};
    answer(context, {{g_str_callstatus, g_str_ok},
                     {"success", resolved && info.targetArguments == args["argument"].toString()},
                     {g_str_errormsg, info.errorText},
                     {"targetInfo", JsonHelper::variantMapSerialize(targetInfo)}});
}

void KFabelJsUtilHandler::deleteDesktopShortCut(KxWebViewJSContext &context)
{
    if (!requireArguments(context, {"shortCutName"}))
        return;
    QString error;
    const bool removed = removeDesktopShortcut(context.getValue("shortCutName").toString(), error);
    answer(context, {{g_str_callstatus, g_str_ok}, {"success", removed}});
}

void KFabelJsUtilHandler::getPluginFeatureList(KxWebViewJSContext &context)
{
    const QString name = context.getValue("pluginName").toString();
    KPluginManager *manager = KPluginManager::getInstance();
    const QPointer<KPlugin> plugin(manager ? manager->getPlugin(name) : nullptr);
    if (!plugin) {
        answer(context, featureListAnswer(nullptr));
        return;
    }
    IKFabelNetWork *network = getFabelNetWork();
    if (!network) {
        answer(context, {{g_str_callstatus, g_str_error}, {"message", "getFabelNetWork failed"}});
        return;
    }
    const QPointer<KxWebViewAsynJSObject> script(jsObject());
    const auto onLoaded = [script, context, plugin](bool ok) {
        if (script)
            deliverFeatureList(*script, context, ok ? plugin.data() : nullptr);
    };
    network->loadPlugin(name, onLoaded, {});
}

bool KFabelJsUtilHandler::requireArguments(KxWebViewJSContext &context, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (context.getValue(key).toString().isEmpty()) {
            setError(context, key + " empty");
            return false;
        }
    }
    return true;
}

void KFabelJsUtilHandler::loadPluginAndOpenPage(const PageRequest &request)
{
    IKFabelNetWork *network = getFabelNetWork();
    if (!network) {
        onPluginLoaded(request, false);
        return;
    }
    const QPointer<KFabelJsUtilHandler> self(this);
    network->loadPlugin(
        request.pluginName,
        [self, request](bool ok) {
            if (self)
                self->onPluginLoaded(request, ok);
        },
        [self, name = request.pluginName](double fraction) {
            if (self)
                self->onPluginLoadProgress(name, fraction);
        });
}

void KFabelJsUtilHandler::onPluginLoadProgress(const QString &pluginName, double fraction)
{
    callPage(jsObject(), "pluginloadProgress",
             {{"name", pluginName}, {"progress", static_cast<int>(fraction * 100)}});
}

void KFabelJsUtilHandler::onPluginLoaded(const PageRequest &request, bool ok)
{
    const QVariantMap plugin{{"name", request.pluginName}};
    if (!ok) {
        callPage(jsObject(), "pluginloadFailed", plugin);
        return;
    }
    KVireoPage *page = addPluginPage(request.pageType, request.query, this);
    if (!page)
        return;
    KVireoPage *host = hostingPage(this);
    if (host && host->property("closeAfterOpen").toBool() && !giveWay(host, *page->mainWindow())) {
        if (!page->initialSubPage()) // Without a tab, nobody could ever close it.
            page->doClose();
        return;
    }
    showPluginPage(page, this, request.moveToNext);
    callPage(jsObject(), "pluginloadComplete", plugin);
}
