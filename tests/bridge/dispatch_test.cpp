/*
 * Checks the border between page script and bridge: which names are answered, which pages may
 * call, and how host events reach the handlers that a page registered. Results are read from the
 * answer, from the recorded events and from the requests that reach the scripted server. The tests
 * use BridgeTest under another name and add no state to it.
 */
#include "tests/bridge/bridgetest.h"

#include <tsulite/app/kdcinfoc.h>
#include <tsulite/lite/klitestyle.h>

using Dispatch = BridgeTest;

TEST_F(Dispatch, AnswersItsCapabilitiesAndSaysThatTheScriptIsReady)
{
    openView();
    int readySignals = 0;
    QObject::connect(bridge, &KVireoSketcheryAPI::sigWebScriptReady, [&] { ++readySignals; });

    EXPECT_EQ(editor.call("querySupportInterface"), parsed(R"({
        "knewdocs2020": "true", "isDarkSkin": "true", "getDownloadDefaultPath": "true",
        "isFileExist": "true", "downloadOptimized": "true", "cancelDownloadTask": "true",
        "openLocalFile": "true", "saveBase64Img": "true", "jumpStartPageSupport": "true",
        "jumpNewDocsPageSupport": "true"})"));
    EXPECT_EQ(readySignals, 1);
}

TEST_F(Dispatch, RefusesAndReportsNamesOffTheWhitelist)
{
    openView();
    // Near misses, so the match must be exact: another case, a trailing space, a dotted name.
    // deleteLater is a slot of QObject, which a plain lookup by name would find and run.
    for (const char *name : {"IsDarkSkin", "isDarkSkin ", "jumpToNewDocSpecificTab", "deleteLater",
                             "fabel.util.getPluginFeatureList"}) {
        EXPECT_EQ(editor.call(name), PageDriver::kRejected);
        EXPECT_EQ(events("vas_sk_blackcall").last(),
                  (QJsonObject{{"method", name},
                               {"interceptfrom", "kvireosketchery"},
                               {"type", "outwhitelist"}}));
    }

    // With the reporter gone a refusal must still be answered; the count stays at the five names
    // above.
    delete KDcInfoC::instance();
    EXPECT_EQ(editor.call("unknown"), PageDriver::kRejected);
    EXPECT_EQ(events("vas_sk_blackcall").size(), 5);
}

TEST_F(Dispatch, ForeignPagesCannotCall)
{
    openView("5");
    ScriptedServer foreign;
    // The try covers a page without vireo, the catch a rejected promise. The fetch runs either way
    // and tells the test that the attempt was made.
    foreign.on("GET /attack", html(R"(<script>
        try { vireo.call("del", {fileid: "7"}).catch(() => {}); } catch (e) {}
        fetch("/tried");
    </script>)"));
    const auto attempts = [&] { return foreign.requests("GET /tried").size(); };

    // First the foreign page sits in a frame of the editor, then it takes the editor's place.
    editor.evaluate(QString("document.body.innerHTML = '<iframe src=\"%1\"></iframe>'")
                        .arg(foreign.url("/attack")));
    ASSERT_TRUE(waitFor([&] { return attempts() == 1; }));
    editor.evaluate(QString("location.href = '%1'").arg(foreign.url("/attack")));
    ASSERT_TRUE(waitFor([&] { return attempts() == 2; }));

    view->load(server.url("/editor"));
    ASSERT_TRUE(editor.waitForPage("/editor"));
    EXPECT_EQ(editor.call("del", {{"fileid", "9"}})["result"], "ok");
    // A single deletion, of file 9, shows that neither attempt on file 7 got through.
    ASSERT_EQ(server.requests(kDeleteRoute).size(), 1);
    EXPECT_EQ(server.requests(kDeleteRoute)[0].path, "/api/v3/groups/5/files/9");
}

TEST_F(Dispatch, PushesEventsToTheHandlersThatThePageRegistered)
{
    KVireoSketcheryPage *page = openEditor();
    for (const char *event : {"onNameChange", "onVireoNewDocsTabClicked"})
        editor.call("registPushHandler", {{"eventName", event}, {"handler", "done"}});

    page->OnNotifyRenameFinish("A \"plan\"");
    bridge->onVireoNewDocsTabClicked();

    editor.waitForCallback("done", 1);
    EXPECT_EQ(editor.received("done"), parsed(R"([{"newName": "A \"plan\""}, null])").toArray());
}

TEST_F(Dispatch, AnswersQuestionsAboutTheHost)
{
    setProfileValue("account.ini", "products/12", 1900000000);
    setProfileValue("account.ini", "products/40", 1800000000);
    openView();
    // Divided by the scale: with a dpi() of 2, a corner at (200, 100) is expected as (100, 50).
    const QPoint corner = view->getWebView()->mapToGlobal({0, 0}) / KLiteStyle::dpi();

    EXPECT_EQ(editor.call("isDarkSkin"),
              parsed(R"({"result": "ok", "dark": "false", "message": "success"})"));
    // Product 40 is owned but not asked for, and vip_pro is asked for but not owned, so one entry
    // comes back.
    EXPECT_EQ(editor.call("getMerchandiseSkus", object(R"({"skus": ["vip_pro", "12"]})"))["skus"],
              parsed(R"([{"sku_key": "12", "expire_time": 1900000000}])"));
    EXPECT_EQ(editor.call("getWebviewTopLeft"),
              (QJsonObject{{"result", "ok"}, {"x", corner.x()}, {"y", corner.y()}}));
    EXPECT_EQ(editor.call("isFileExist", {{"path", writeFile("a.png", "")}})["bexist"], true);
    // The scratch folder exists, but a folder does not count as a file.
    EXPECT_EQ(editor.call("isFileExist", {{"path", scratchPath()}})["bexist"], false);
}
