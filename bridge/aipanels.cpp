// The AI panels, which belong to sibling plug-ins and to the shell's cloud service.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/shellqueries.h"

#include <nubo_types.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kcefviewmanager.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kpluginmanager.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <vireohost/services/kvireocloudsvrproxy.h>
#include <zeb/pluginconfig.h>

#include <QUuid>

namespace {

constexpr char kReportPlugin[] = "kwebaireport";
constexpr char kReferencePlugin[] = "kwebaireference";
constexpr int kReferenceVersion = 2;

QJsonObject runPanel(const QString &plugin, const QVariantMap &runningParams)
{
    KPluginManager *plugins = KPluginManager::getInstance();
    if (!plugins)
        return errorAnswer("get pluginmgr failed.");
    plugins->runPlugin(plugin, {{"RunningParams", runningParams}});
    return okAnswer();
}

QVariantMap reportParams(const QVariantMap &arguments, const QVariantMap &content)
{
    const QJsonObject report{{"id", content["id"].toString()},
                             {"type", content.value("type", "text").toString()},
                             {"content", QJsonObject{{"input", content["input"].toString()},
                                                     {"output", content["output"].toString()}}}};
    QVariantMap params{{"session_id", arguments["sessionId"].toString()},
                       {"report_content", JsonHelper::convertQJsonToString(report)}};
    for (const char *key : {"biz_type", "ai_type", "scene", "comp", "function_code",
                            "open_position", "cloud_file_id"})
        params.insert(key, arguments[key].toString());
    return params;
}

QVariantMap referenceConfig(const QVariantMap &arguments)
{
    const auto flag = [&arguments](const char *key) { return arguments[key].toBool(); };
    return {{"file", QVariantMap{{"isShow", flag("fileIsShow")},
                                 {"filter", arguments["fileFilter"].toString()},
                                 {"maxSize", arguments["fileMaxSize"].toInt()},
                                 {"limit", arguments["fileLimit"].toInt()},
                                 {"placeholder", arguments["filePlaceholder"].toString()}}},
            {"link", QVariantMap{{"isShow", flag("linkIsShow")},
                                 {"limit", arguments["linkLimit"].toInt()}}},
            {"aiDoc", QVariantMap{{"titleName", arguments["aidocTitleName"].toString()},
                                  {"isShow", flag("aidocIsShow")}}},
            {"webSearch", QVariantMap{{"isShow", flag("webSearchIsShow")},
                                      {"defaultOpen", flag("webSearchDefaultOpen")}}},
            {"refs", QVariantMap{{"isShow", flag("refsIsShow")},
                                 {"defaultOpen", flag("refsDefaultOpen")}}}};
}

QVariantMap referenceParams(const QVariantMap &arguments, const QString &viewId)
{
    return {{"biz_type", "QUELM"},
            {"client_type", "quelm-pc"},
            {"component", arguments["component"].toString()},
            {"entry", arguments["entry"].toString()},
            {"file", QVariantMap{{"file_type", arguments["fileType"].toString()},
                                 {"file_symbol", arguments["fileSymbol"].toString()}}},
            {"placement", arguments["placement"].toInt()},
            {"entryPoint", QVariantMap{{"x", arguments["entryPointX"].toInt()},
                                       {"y", arguments["entryPointY"].toInt()}}},
            {"isShow", arguments["isShow"].toBool()},
            {"viewId", viewId},
            {"version", kReferenceVersion},
            {"referenceConfig", referenceConfig(arguments)}};
}

/// False when the shell has no cloud service.
bool callCloudService(const std::string &method, const std::map<std::string, std::string> &argMap)
{
    KVireoCloudSvrProxy *service = cloudSvrProxy();
    if (!service)
        return false;
    quelm::nubo::NuboIpcArg record;
    record.method = method;
    record.argMap = argMap;
    const apache::thrift::TBase &argument = record;
    service->callByName("nuboIpcCall", QGenericArgument("NuboIpcArg", &argument), nullptr, {});
    return true;
}

} // namespace

void KVireoSketcheryAPI::openReportDialog(KxWebViewJSContext &context)
{
    const QVariantMap arguments = parseContextArgs(context);
    const QVariantMap content = arguments["content"].toMap();
    if (!hasTexts(arguments, {"scene", "biz_type", "comp", "ai_type", "open_position",
                              "function_code", "sessionId"})
        || !hasTexts(content, {"input", "output"})) {
        answer(context, errorAnswer(kMissingParams));
        return;
    }
    answer(context, runPanel(kReportPlugin, reportParams(arguments, content)));
}

void KVireoSketcheryAPI::getKwebaireferenceStatus(KxWebViewJSContext &context)
{
    const bool present = kpluginconfig::isPluginConfiged(kReferencePlugin, "quelmoffice");
    answer(context, present ? okAnswer() : errorAnswer("not has plugin."));
}

void KVireoSketcheryAPI::runKwebaireference(KxWebViewJSContext &context)
{
    registerReferenceParent();
    const QVariantMap arguments = parseContextArgs(context);
    if (!hasTexts(arguments, {"component", "entry", "fileType", "fileSymbol"})
        || arguments["placement"].toInt() == 0) {
        answer(context, errorAnswer(kMissingParams));
        return;
    }
    answer(context,
           runPanel(kReferencePlugin, referenceParams(arguments, m_aiPanels.referenceViewId)));
}

void KVireoSketcheryAPI::registerReferenceParent()
{
    const KCoreApplication *app = KCoreApplication::instance();
    KCefViewManager *views = app ? app->getWebviewManager() : nullptr;
    QWidget *view = container() ? container()->getWebView() : nullptr;
    if (!views || !view)
        return;
    if (m_aiPanels.referenceViewId.isEmpty())
        m_aiPanels.referenceViewId = "kvireosketchery_" + QUuid::createUuid().toString();
    views->setParentWidget(m_aiPanels.referenceViewId, view);
}

void KVireoSketcheryAPI::showAISettingWidget(KxWebViewJSContext &context)
{
    const QString component = textArg(context, "component");
    const QString position = textArg(context, "pos");
    if (component.isEmpty() || position.isEmpty()) {
        answer(context, errorAnswer(kMissingParams));
        return;
    }
    if (!callCloudService("showAISettingWidget", {{"component", component.toStdString()},
                                                  {"pos", position.toStdString()}})) {
        answer(context, errorAnswer("get cloudsvr failed."));
        return;
    }
    m_aiPanels.settingsComponent = component;
    answer(context, okAnswer());
}

void KVireoSketcheryAPI::closeAISettingWidget()
{
    if (m_aiPanels.settingsComponent.isEmpty())
        return;
    callCloudService("closeAISettingWidget",
                     {{"component", m_aiPanels.settingsComponent.toStdString()}, {"isQuit", "1"}});
}
