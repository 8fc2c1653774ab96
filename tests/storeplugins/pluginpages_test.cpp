/*
 * Asks the handler for a plug-in's page or feature list and checks what the store page, the shell
 * and the tab bar make of it. Requests mostly go through the page's script. The load runs on
 * afterwards as pending work, so the tests wait for that to drain before they look at the tabs or
 * at the shell's openPage calls. Success and failure reach the page as events, and the fixture
 * listens for these before any request is made.
 */
#include "tests/storeplugins/utilhandlertest.h"

#include <tsulite/app/kpluginmanager.h>
#include <tsulite/app/pendingwork.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/tabs/kvireotabbar.h>
#include <zeb/profile.h>

#include <QDir>
#include <QSettings>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class PluginPages : public UtilHandlerTest
{
protected:
    void SetUp() override
    {
        UtilHandlerTest::SetUp();
        for (const char *event : {"pluginloadProgress", "pluginloadComplete", "pluginloadFailed"})
            page.listen(event);

        const QString folder = zeb::profile::path("addons/kfabelposters");
        QDir().mkpath(folder);
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the list is on disk before a test asks for it.
        QSettings(folder + "/plugin.ini", QSettings::IniFormat)
            .setValue("featureList", QStringList{"search", "preview"});
    }

    /// Asks for the plug-in's page, and waits until the plug-in has been loaded or has failed to.
    void open(QJsonObject args = {})
    {
        // The default stands in when the key is missing, so a test names only what it changes:
        // {"pluginName": "../addons"} still asks for pageFabel.
        args["pluginName"] = args["pluginName"].toString("kfabelposters");
        args["pageType"] = args["pageType"].toString("pageFabel");
        // With both names given, the call answers null at once, even if the load fails later; the
        // outcome comes through the events.
        EXPECT_EQ(call("openVireoPluginPage", args), QJsonValue());
        ASSERT_TRUE(waitFor(isIdle));
    }

    static bool isIdle() { return tsulite::pendingWork()->children().isEmpty(); }

    KVireoPage *currentPage() { return window()->centralArea()->currentPage(); }

    /// The pages in the order of their tabs, after the new-documents page.
    std::vector<KVireoPage *> tabs()
    {
        std::vector<KVireoPage *> pages;
        for (int index = 1; index < window()->tabBar()->count(); ++index)
            pages.push_back(window()->tabBar()->tabAt(index)->subPage()->page());
        return pages;
    }

    QJsonValue featureList(const QString &plugin)
    {
        return call("getPluginFeatureList", {{"pluginName", plugin}});
    }

    const QJsonValue noFeatures = parsed(R"({"callstatus": "ok", "featureList": ""})");
};

} // namespace

TEST_F(PluginPages, OpenInALastTabWithTheArgumentsAsTheirQuery)
{
    // A second tab after the caller's tells "last" from "next to the caller": the result must be
    // host, other, opened.
    KVireoPage *other = openBrowserTab();
    open({{"pageMoveToNext", false}, {"q", "é %1"}, {"id", 12345678}});

    EXPECT_EQ(page.waitForCallback("pluginloadComplete"), parsed(R"({"name": "kfabelposters"})"));
    EXPECT_EQ(page.received("pluginloadProgress"),
              parsed(R"([{"name": "kfabelposters", "progress": 100}])"));
    EXPECT_EQ(currentPage()->widgetType(), KVireoPluginWidget::Fabel);
    EXPECT_THAT(tabs(), ElementsAre(host.data(), other, currentPage()));

    // QJsonObject keeps its keys sorted, hence this order. The names added by open() are part of
    // the query, and "é %1" stays as it is, neither percent-encoded nor taken for a placeholder.
    const QByteArray query =
        "id=12345678&pageMoveToNext=false&pageType=pageFabel&pluginName=kfabelposters&q=é %1";
    // The shell gets the UTF-8 bytes in hex, so "id=" becomes 69643d. The -v option keeps od from
    // shortening repeated lines to an asterisk.
    const QByteArray hex = toolOutput("od", {"-An", "-v", "-tx1"}, query).simplified();
    ASSERT_EQ(shellCalls("openPage").size(), 1);
    EXPECT_EQ(shellCalls("openPage").first()["openParam"], "pageFrom=" + QString(hex).remove(' '));
}

TEST_F(PluginPages, MoveRightAfterTheCallersTabFromEitherSide)
{
    KVireoPage *other = openBrowserTab();
    open({{"pageType", "pageCloudDocs"}, {"pageMoveToNext", true}});
    KVireoPage *opened = currentPage();
    EXPECT_THAT(tabs(), ElementsAre(host.data(), opened, other));

    // A window has only one page of this type, so its tab comes from wherever the user has put it.
    window()->tabBar()->moveTab(2, 1);
    // The opened tab now stands at 1 and the caller at 2. Taking it from the left shifts the
    // caller down to 1, so the target index has to allow for that.
    open({{"pageType", "pageCloudDocs"}, {"pageMoveToNext", true}});
    EXPECT_THAT(tabs(), ElementsAre(host.data(), opened, other));
}

TEST_F(PluginPages, TakeThePlaceOfACallerThatClosesAfterOpening)
{
    KVireoPage *other = openBrowserTab();
    host->setProperty("closeAfterOpen", true);
    // Started without waiting for an answer, because the calling page goes away during its own
    // request.
    page.start("fabel.util.openVireoPluginPage",
               {{"pluginName", "kfabelposters"}, {"pageType", "pageFabel"}});

    ASSERT_TRUE(waitFor([&] { return !host; }));
    EXPECT_EQ(currentPage()->widgetType(), KVireoPluginWidget::Fabel);
    EXPECT_THAT(tabs(), ElementsAre(currentPage(), other));
}

TEST_F(PluginPages, StayClosedWhenTheRequestIsWrong)
{
    EXPECT_EQ(call("openVireoPluginPage", {}), parsed(R"({"result":
        {"callstatus": "error", "errormsg": "plugin name can not be empty."}})"));
    EXPECT_EQ(call("openVireoPluginPage", {{"pluginName", "kfabelposters"}}), parsed(R"({"result":
        {"callstatus": "error", "errormsg": "page type can not be empty."}})"));
    // An unknown page type raises no failure event: the first one received below belongs to the
    // second request. The folder "../addons" leads to from the add-ons folder exists, as SetUp
    // made it, so its absence can't explain that failure.
    open({{"pageType", "pageNobodyKnows"}});
    open({{"pluginName", "../addons"}});

    EXPECT_EQ(page.waitForCallback("pluginloadFailed"), parsed(R"({"name": "../addons"})"));
    EXPECT_EQ(page.received("pluginloadComplete"), QJsonArray());
    EXPECT_THAT(tabs(), ElementsAre(host.data()));
}

TEST_F(PluginPages, ListTheirFeaturesOrNone)
{
    EXPECT_EQ(featureList("kfabelposters"),
              parsed(R"({"callstatus": "ok", "featureList": "search,preview"})"));
    EXPECT_EQ(featureList("nosuchplugin"), noFeatures);
    // Without a plug-in manager the answer is the same empty list as for an unknown plug-in, not
    // an error.
    delete app->getPluginMgr();
    EXPECT_EQ(featureList("kfabelposters"), noFeatures);
}

TEST_F(PluginPages, ReportAMissingStoreBase)
{
    removePlugin("kfabelbase");
    open();

    // The event names the plug-in that was asked for, not the base that is missing.
    EXPECT_EQ(page.waitForCallback("pluginloadFailed"), parsed(R"({"name": "kfabelposters"})"));
    EXPECT_EQ(featureList("kfabelposters"),
              parsed(R"({"callstatus": "error", "message": "getFabelNetWork failed"})"));
}

TEST_F(PluginPages, AreDroppedWhenTheScriptObjectGoesWhileTheyLoad)
{
    // Not through the page: the plug-in would be loaded before the test had its turn again.
    KxWebViewJSContext context;
    context.parse({}, "onAnswer", {{"pluginName", "kfabelposters"}, {"pageType", "pageFabel"}});
    page.listen("onAnswer");
    handler->openVireoPluginPage(context);
    handler->getPluginFeatureList(context);
    // Proves that work is still under way when the script object goes; otherwise the checks for
    // silence below would hold for no reason.
    ASSERT_FALSE(isIdle());
    delete script;

    ASSERT_TRUE(waitFor(isIdle));
    EXPECT_THAT(shellCalls("openPage"), IsEmpty());
    EXPECT_EQ(page.received("onAnswer"), QJsonArray());
}
