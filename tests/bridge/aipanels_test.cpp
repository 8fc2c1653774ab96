#include "tests/bridge/bridgetest.h"

#include <tsulite/app/kcefviewmanager.h>
#include <tsulite/app/kpluginmanager.h>
#include <vireohost/services/kvireocloudsvrproxy.h>

class AiPanels : public BridgeTest
{
protected:
    QJsonObject lastRunningParams() const
    {
        const QList<QJsonObject> runs = shellCalls("runPlugin");
        return runs.value(runs.size() - 1).value("params")["RunningParams"].toObject();
    }

    const QJsonObject report = object(R"({"scene": "s", "biz_type": "b", "comp": "c",
        "ai_type": "a", "open_position": "o", "function_code": "f", "sessionId": "i",
        "content": {"input": "in", "output": "out"}})");
    const QJsonObject reference = object(R"({"component": "c", "entry": "e", "fileType": "t",
        "fileSymbol": "s", "placement": 3, "entryPointY": 9, "fileLimit": 4, "refsIsShow": true})");
};

TEST_F(AiPanels, TheReportPanelGetsTheContentAsText)
{
    openView();
    for (const QString &key : report.keys()) {
        QJsonObject incomplete = report;
        incomplete.remove(key);
        EXPECT_EQ(editor.call("openReportDialog", incomplete), errorBecause("params has empty."));
    }

    EXPECT_EQ(editor.call("openReportDialog", report)["result"], "ok");
    QJsonObject params = lastRunningParams();
    EXPECT_EQ(object(params.take("report_content").toString().toUtf8()),
              object(R"({"id": "", "type": "text", "content": {"input": "in", "output": "out"}})"));
    // The session id is there, but the log keeps its value to itself.
    EXPECT_EQ(params, object(R"json({"scene": "s", "biz_type": "b", "comp": "c", "ai_type": "a",
        "open_position": "o", "function_code": "f", "session_id": "(withheld)",
        "cloud_file_id": ""})json"));
}

TEST_F(AiPanels, TheReferencePanelStaysWithItsView)
{
    openView();
    QJsonObject unplaced = reference;
    unplaced["placement"] = 0;
    EXPECT_EQ(editor.call("runKwebaireference", unplaced), errorBecause("params has empty."));

    EXPECT_EQ(editor.call("runKwebaireference", reference)["result"], "ok");
    QJsonObject params = lastRunningParams();
    const QString viewId = params.take("viewId").toString();
    EXPECT_EQ(app->getWebviewManager()->parentWidget(viewId), view->getWebView());
    EXPECT_EQ(params, object(R"({"biz_type": "QUELM", "client_type": "quelm-pc", "component": "c",
        "entry": "e", "file": {"file_type": "t", "file_symbol": "s"}, "placement": 3,
        "entryPoint": {"x": 0, "y": 9}, "isShow": false, "version": 2, "referenceConfig": {
            "file": {"isShow": false, "filter": "", "maxSize": 0, "limit": 4, "placeholder": ""},
            "link": {"isShow": false, "limit": 0}, "aiDoc": {"titleName": "", "isShow": false},
            "webSearch": {"isShow": false, "defaultOpen": false},
            "refs": {"isShow": true, "defaultOpen": false}}})"));

    editor.call("runKwebaireference", reference);
    EXPECT_EQ(lastRunningParams()["viewId"], viewId);
    delete view;
    openView();
    editor.call("runKwebaireference", reference);
    EXPECT_NE(lastRunningParams()["viewId"], viewId);
}

TEST_F(AiPanels, TheSettingsCloseWithTheBridgeThatShowedThem)
{
    openView();
    EXPECT_EQ(editor.call("showAISettingWidget", {{"component", "a"}}),
              errorBecause("params has empty."));
    delete view;
    EXPECT_TRUE(shellCalls("nuboIpcCall").isEmpty());

    openView();
    for (const char *component : {"a", "b"})
        editor.call("showAISettingWidget", {{"component", component}, {"pos", "top"}});
    delete view;

    const QList<QJsonObject> calls = shellCalls("nuboIpcCall");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[1], object(R"({"1": "", "2": "showAISettingWidget",
                                   "3": {"component": "b", "pos": "top"}})"));
    EXPECT_EQ(calls[2], object(R"({"1": "", "2": "closeAISettingWidget",
                                   "3": {"component": "b", "isQuit": "1"}})"));
}

TEST_F(AiPanels, SayWhichServiceIsMissing)
{
    openView();
    EXPECT_EQ(editor.call("getKwebaireferenceStatus")["result"], "ok");

    // Handed over, the request counts as done, even where nothing can take it.
    removePlugin("kwebaireference");
    removePlugin("kwebaireport");
    EXPECT_EQ(editor.call("openReportDialog", report), parsed(R"({"result": "ok"})"));
    EXPECT_EQ(editor.call("runKwebaireference", reference), parsed(R"({"result": "ok"})"));
    EXPECT_TRUE(shellCalls("runPlugin").isEmpty());

    delete app->getPluginMgr();
    delete app->getWebviewManager();
    delete app->cloudSvrProxy();

    EXPECT_EQ(editor.call("getKwebaireferenceStatus"), errorBecause("not has plugin."));
    EXPECT_EQ(editor.call("openReportDialog", report), errorBecause("get pluginmgr failed."));
    EXPECT_EQ(editor.call("runKwebaireference", reference), errorBecause("get pluginmgr failed."));
    EXPECT_EQ(editor.call("showAISettingWidget", {{"component", "a"}, {"pos", "top"}}),
              errorBecause("get cloudsvr failed."));
}
