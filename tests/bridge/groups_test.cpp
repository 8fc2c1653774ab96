#include "tests/bridge/bridgetest.h"

using Groups = BridgeTest;

TEST_F(Groups, ACompanyFindsItsGroupThroughItsWorkspace)
{
    switchToCompany("42");
    server.on(kCompanyGroupRoute, json(R"({"groups": [{"type": "normal", "group_id": 1},
        {"type": "corpspecial", "group_id": 9007199254740993}]})"));
    openView();

    EXPECT_EQ(editor.call("getFiles", {{"from", 0}, {"count", "20"}}),
              parsed(R"({"result": "ok", "files": [{"id": 7}]})"));

    const HttpRequest lookup = server.requests(kCompanyGroupRoute).value(0);
    EXPECT_TRUE(lookup.path.endsWith("/groups/v1/companies/42/users/self/groups/private"));
    EXPECT_EQ(lookup.headers["cookie"], accountCookie());
    EXPECT_EQ(server.requests(kWorkspacesRoute).value(0).headers["cookie"], accountCookie());
    EXPECT_EQ(server.requests(kListRoute).value(0).target,
              "/api/v3/groups/9007199254740993/files?groupid=9007199254740993&offset=0&count=20");
}

TEST_F(Groups, ACompanyWithoutAWorkspaceFallsBackToThePrivateGroup)
{
    switchToCompany("42");
    server.on(kWorkspacesRoute, json(R"({"code": 17, "msg": "100%1 down"})", 500));
    openView();

    EXPECT_EQ(editor.call("getFiles")["result"], "ok");
    EXPECT_EQ(server.requests(kPrivateGroupRoute).size(), 1);
    EXPECT_TRUE(
        monitorRecords().value(0)["message"].toString().endsWith(",code:17,msg:100%1 down"));
}

TEST_F(Groups, ALookupThatBringsNoGroupAnswersItsCallWithWhy)
{
    switchToCompany("42");
    openView();
    const QString noGroup = "the group lookup found no group";
    const QString failed = "the group lookup failed: ";
    const std::pair<HttpReply, QString> useless[] = {
        {json(R"({"groups": [{"type": "normal", "group_id": 1}]})"), noGroup},
        {json(R"({"groups": [7, {"type": "corpspecial"}]})"), noGroup},
        {json(R"({"result": "ok", "group": []})"), noGroup},
        {json(R"({"result": "OK", "group": {"groupid": "5"}})"), noGroup},
        {json("\xff{"), noGroup},
        {json(""), noGroup},
        {json("{}", 503), failed},
        {cutOffAfter(10), "the group lookup "}}; // Qt may or may not see the break.
    for (const auto &[reply, reason] : useless) {
        SCOPED_TRACE(reason.toStdString());
        server.on(kCompanyGroupRoute, reply);
        const QJsonValue answer = editor.call("del", {{"fileid", "7"}});
        EXPECT_EQ(answer["result"], "failed");
        EXPECT_TRUE(answer["reason"].toString().startsWith(reason))
            << answer["reason"].toString().toStdString();
    }
    EXPECT_TRUE(server.requests(kDeleteRoute).isEmpty());

    serveEverything();
    EXPECT_EQ(editor.call("del", {{"fileid", "7"}})["result"], "ok");
    EXPECT_EQ(server.requests(kDeleteRoute).size(), 1);
}

TEST_F(Groups, CallsAnsweredForAFailedLookupNeverRunLater)
{
    server.on(kPrivateGroupRoute, json("{}", 503));
    openView();
    const int first = editor.start("newFile", {{"name", "A.skm"}});
    const int second = editor.start("newFile", {{"name", "B.skm"}});
    EXPECT_EQ(editor.answer(first)["result"], "failed");
    EXPECT_EQ(editor.answer(second)["result"], "failed");

    serveEverything();
    EXPECT_EQ(editor.call("newFile", {{"name", "C.skm"}})["result"], "ok");
    ASSERT_TRUE(waitForLookups());
    drainEvents();
    ASSERT_EQ(server.requests(kCreateRoute).size(), 1);
    EXPECT_EQ(server.requests(kCreateRoute)[0].form()["name"], "C.skm");
}

TEST_F(Groups, AReplyThatArrivesDuringAReplayedDeletionRepeatsNothing)
{
    const HttpReply group = json(R"({"result": "ok", "group": {"groupid": "5"}})");
    Gate firstLookup, secondLookup, deletion;
    server.on(kDeleteRoute, heldBy(deletion, json("{}")));
    openView();

    server.on(kPrivateGroupRoute, heldBy(firstLookup, group));
    const int deleted = editor.start("del", {{"fileid", "7"}});
    ASSERT_TRUE(waitForRequests(kPrivateGroupRoute));
    server.on(kPrivateGroupRoute, heldBy(secondLookup, group));
    const int created = editor.start("newFile", {{"name", "A.skm"}});
    ASSERT_TRUE(waitForRequests(kPrivateGroupRoute, 2));

    when([&] { return !server.requests(kDeleteRoute).isEmpty(); }, [&] { secondLookup.open(); });
    when([&] { return bridge->findChildren<QNetworkAccessManager *>().size() < 2; },
         [&] { deletion.open(); });
    firstLookup.open();

    EXPECT_EQ(editor.answer(deleted)["result"], "ok");
    EXPECT_EQ(editor.answer(created)["result"], "ok");
    EXPECT_EQ(server.requests(kDeleteRoute).size(), 1);
    EXPECT_EQ(server.requests(kCreateRoute).size(), 1);
}

TEST_F(Groups, TheGroupOfThePreviousAccountIsNeverUsed)
{
    openView("5");
    switchToCompany("0");
    Gate lookup;
    server.on(kPrivateGroupRoute,
              heldBy(lookup, json(R"({"result": "ok", "group": {"groupid": "5"}})")));
    editor.start("getFiles");
    ASSERT_TRUE(waitForRequests(kPrivateGroupRoute));

    // The call was the previous account's page's, which is gone.
    editor.markPage();
    switchToCompany("42");
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    lookup.open();
    ASSERT_TRUE(waitForLookups());
    EXPECT_EQ(editor.call("getFiles")["result"], "ok");
    ASSERT_EQ(server.requests(kListRoute).size(), 1);
    EXPECT_EQ(server.requests(kListRoute)[0].path, "/api/v3/groups/6/files");
}

TEST_F(Groups, AParkedCreationLearnsThatTheUserHasSignedOut)
{
    openView();
    Gate lookup;
    server.on(kPrivateGroupRoute, heldBy(lookup, json("{}")));
    editor.start("newFile", {{"name", "A.skm"}});
    ASSERT_TRUE(waitForRequests(kPrivateGroupRoute));

    editor.markPage();
    app->getAccountSDK()->logout();
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    lookup.open();
    ASSERT_TRUE(waitForLookups());
    EXPECT_TRUE(server.requests(kCreateRoute).isEmpty());
}

TEST_F(Groups, ALateWorkspaceReplyUsesTheGroupThatAnotherLookupFound)
{
    switchToCompany("42");
    openView();
    Gate first, second;
    server.on(kWorkspacesRoute, heldBy(first, json(R"({"workspace": 42})")));
    const int deleted = editor.start("del", {{"fileid", "7"}});
    ASSERT_TRUE(waitForRequests(kWorkspacesRoute));
    server.on(kWorkspacesRoute, heldBy(second, json(R"({"workspace": 42})")));
    const int listed = editor.start("getFiles");
    ASSERT_TRUE(waitForRequests(kWorkspacesRoute, 2));

    first.open();
    EXPECT_EQ(editor.answer(deleted)["result"], "ok");
    server.on(kCompanyGroupRoute, json("{}", 500)); // A second lookup would leave the call parked.
    second.open();
    ASSERT_TRUE(waitForLookups());
    EXPECT_EQ(server.requests(kCompanyGroupRoute).size(), 1);
    ASSERT_TRUE(waitForRequests(kListRoute));
    EXPECT_EQ(editor.answer(listed)["result"], "ok");
    EXPECT_EQ(server.requests(kListRoute).value(0).path, "/api/v3/groups/6/files");
}

TEST_F(Groups, AFailedLookupRunsItsCallsWhenThePageHasGivenTheGroup)
{
    openView();
    Gate lookup;
    server.on(kPrivateGroupRoute, heldBy(lookup, json("{}", 500)));
    const int deleted = editor.start("del", {{"fileid", "7"}});
    ASSERT_TRUE(waitForRequests(kPrivateGroupRoute));

    bridge->setGroupId("8");
    lookup.open();
    ASSERT_TRUE(waitForLookups());
    ASSERT_TRUE(waitForRequests(kDeleteRoute));
    EXPECT_EQ(editor.answer(deleted)["result"], "ok");
    EXPECT_EQ(server.requests(kDeleteRoute)[0].path, "/api/v3/groups/8/files/7");
}

TEST_F(Groups, TheCompanyOfThePreviousAccountIsNeverAskedAgain)
{
    switchToCompany("42");
    openView();
    ASSERT_EQ(editor.call("getFiles")["result"], "ok");
    ASSERT_EQ(server.requests(kCompanyGroupRoute).size(), 1);

    editor.markPage();
    switchToCompany("43");
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    server.on(kWorkspacesRoute, json("\xff{"));
    EXPECT_EQ(editor.call("getFiles")["result"], "ok");
    EXPECT_EQ(server.requests(kCompanyGroupRoute).size(), 1);
    EXPECT_EQ(server.requests(kPrivateGroupRoute).size(), 1);
}
