#include "tests/bridge/bridgetest.h"

#include "service/kencryptedsessionmgr.h"

#include <tsulite/app/kloginservice.h>
#include <zeb/profile.h>

#include <QRegularExpression>
#include <QSignalSpy>

#include <filesystem>

namespace {

/// A session that tells whose cookie asked for it.
HttpReply sessionOfCookie(const HttpRequest &request)
{
    return json(R"({"accountid": "a1", "encrypted_session": "of )"
                + request.headers["cookie"].toUtf8() + "\"}");
}

} // namespace

class Login : public BridgeTest
{
protected:
    QStringList reportedErrors(const QString &field) const
    {
        QStringList values;
        for (const QJsonObject &event : events("fabel_sketchery_accounterror"))
            values << event[field].toString("missing");
        return values;
    }
};

TEST_F(Login, TellsThePageWhoIsSignedIn)
{
    setProfileValue("account.ini", "account/privileges", "mind_function");
    setProfileValue("account.ini", "products/40", 1900000000);
    server.on(kUserRecordRoute, json(R"({"data": {"pic": "p.png",
        "vip": {"enabled": true, "expire_time": 4102444800, "memberid": 40, "name": "Pro"}}})"));
    openView();

    const QJsonValue expected = parsed(R"({
        "logined": true, "userid": "1001", "nickname": "Local User", "email": "user@example.com",
        "usertype": "40", "accountid": "a1", "encrypted_session": "the-session",
        "portraitUrl": "p.png", "privileges": ["mind_function"],
        "vip": {"enabled": [], "expire_time": 4102444800, "has_ad": 0, "memberid": 40, "name": "Pro"},
        "skus": [{"sku_key": "40", "expire_time": 1900000000}]})");
    EXPECT_EQ(editor.call("sketcheryCheckLogined"), expected);
    EXPECT_EQ(editor.evaluate("__SKETCHERY__.encrypted_session"), "the-session");

    EXPECT_EQ(editor.call("sketcheryCheckLogined"), expected);
    EXPECT_EQ(server.requests(kSessionRoute).size(), 1);
}

TEST_F(Login, WorksAgainstTheLocalServicesSignedInAndOut)
{
    useLocalServices();
    openView();
    const QJsonValue signedIn = editor.call("sketcheryCheckLogined");
    EXPECT_NE(signedIn["encrypted_session"].toString(), "");
    EXPECT_TRUE(signedIn["result"].isUndefined());

    editor.markPage();
    app->getAccountSDK()->logout();
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    const QJsonValue signedOut = editor.call("sketcheryCheckLogined");
    EXPECT_EQ(signedOut["logined"], false);
    EXPECT_TRUE(signedOut["encrypted_session"].isUndefined());
}

TEST_F(Login, AsksForTheSessionOnceMoreBeforeItFails)
{
    server.on(kSessionRoute, json("", 500));
    openView();

    EXPECT_EQ(editor.call("sketcheryCheckLogined")["result"], "failed");
    EXPECT_EQ(reportedErrors("retry"), (QStringList{"1", "0"}));
    EXPECT_EQ(reportedErrors("error_pos"), (QStringList{"account_id", "account_id"}));
    EXPECT_EQ(reportedErrors("http_status"), (QStringList{"500", "500"}));
}

TEST_F(Login, FailsWhenTheSessionReplyIsNoAnswerAndRecoversWithTheService)
{
    openView();
    // A gateway's own JSON, and a personal account's reply without a session, are no answer either.
    const HttpReply replies[] = {html("<html><title>502 Bad Gateway</title></html>"),
                                 json("[]"),
                                 json(""),
                                 json("{}"),
                                 json(R"({"code": 502, "msg": "Bad Gateway"})"),
                                 json(R"({"accountid": "a1", "encrypted_session": ""})")};
    for (const HttpReply &reply : replies) {
        SCOPED_TRACE(reply.body.toStdString());
        server.on(kSessionRoute, reply);
        const qsizetype known = events("fabel_sketchery_accounterror").size();
        const QJsonValue check = editor.call("sketcheryCheckLogined");
        EXPECT_EQ(check["result"], "failed");
        EXPECT_TRUE(check["accountid"].isUndefined());
        EXPECT_TRUE(check["isEnterpriseAccount"].isUndefined());
        EXPECT_EQ(reportedErrors("retry").mid(known), (QStringList{"1", "0"}));
    }

    server.on(kSessionRoute, json(R"({"accountid": "a1", "encrypted_session": "the-session"})"));
    const QJsonValue recovered = editor.call("sketcheryCheckLogined");
    EXPECT_EQ(recovered["encrypted_session"], "the-session");
    EXPECT_TRUE(recovered["isEnterpriseAccount"].isUndefined());
}

TEST_F(Login, ReportsAFailedUserRecordWithoutTheSession)
{
    server.on(kUserRecordRoute, json("", 503));
    openView();

    EXPECT_EQ(editor.call("sketcheryCheckLogined")["result"], "failed");
    EXPECT_EQ(reportedErrors("error_pos"), (QStringList{"more_info", "more_info"}));
    EXPECT_EQ(reportedErrors("account_id"), (QStringList{"a1", "a1"}));
    EXPECT_EQ(reportedErrors("encrypted_session"), (QStringList{"", ""}));

    server.on(kUserRecordRoute, html());
    EXPECT_EQ(editor.call("sketcheryCheckLogined")["result"], "failed");
}

TEST_F(Login, EscapesTheNicknameForACallerWithoutBase64)
{
    setProfileValue("account.ini", "account/nickname", "\"A\\\n\aB");
    openView();
    EXPECT_EQ(editor.call("sketcheryCheckLogined")["nickname"], "\"A\\\n\aB");

    KxWebViewJSContext context;
    context.parse({}, "done", {});
    context.setProperty("isResultBase64", false);
    bridge->handleMethod("sketcheryCheckLogined", context, true);
    EXPECT_EQ(editor.waitForCallback("done")["nickname"], R"(\"A\\\nB)");
}

TEST_F(Login, ReadsTheMembershipNumbersAsIntegers)
{
    openView();
    const std::pair<const char *, const char *> cases[] = {
        {R"({"expire_time": true, "has_ad": false, "memberid": 2.9})",
         R"({"expire_time": 1, "has_ad": 0, "memberid": 2})"},
        {R"({"expire_time": -2.9, "has_ad": "3", "memberid": null})",
         R"({"expire_time": -2, "has_ad": 3, "memberid": 0})"},
        {R"({"expire_time": 4102444800.5, "has_ad": [1], "memberid": {"id": 1}})",
         R"({"expire_time": 4102444800, "has_ad": 0, "memberid": 0})"},
        {R"({})", R"({"expire_time": 0, "has_ad": 0, "memberid": 0})"}};
    for (const auto &[vip, expected] : cases) {
        SCOPED_TRACE(vip);
        server.on(kUserRecordRoute, json(R"({"data": {"vip": )" + QByteArray(vip) + "}}"));
        QJsonObject numbers = editor.call("sketcheryCheckLogined")["vip"].toObject();
        for (const char *other : {"enabled", "name"})
            numbers.remove(other);
        EXPECT_EQ(numbers, object(expected));
    }
}

TEST_F(Login, GivesTheNextUserTheirOwnSessionWithoutTheStoreCore)
{
    removePlugin("kfabelcorelite");
    server.on(kSessionRoute, [](const HttpRequest &request) {
        return json(R"({"accountid": "a1", "encrypted_session": "of )"
                    + request.headers["cookie"].toUtf8() + "\"}");
    });
    openView();
    EXPECT_EQ(editor.call("sketcheryCheckLogined")["encrypted_session"], "of " + accountCookie());

    editor.markPage();
    setProfileValue("account.ini", "account/userid", "2002");
    setProfileValue("account.ini", "account/cookie", "quelm_sid=next-user");
    emit app->getAccountSDK()->currentAccountChanged();
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    const QJsonValue next = editor.call("sketcheryCheckLogined");
    EXPECT_EQ(next["userid"], "2002");
    EXPECT_EQ(next["encrypted_session"], "of quelm_sid=next-user");
    EXPECT_EQ(editor.evaluate("__SKETCHERY__.encrypted_session"), "of quelm_sid=next-user");
}

TEST_F(Login, AnswersAnEnterpriseAccountWithoutASessionAtOnce)
{
    setProfileValue("account.ini", "account/companyid", "77");
    server.on(kSessionRoute, json(R"({"accountid": "e1", "encrypted_session": ""})"));
    openView();

    const QJsonValue first = editor.call("sketcheryCheckLogined");
    EXPECT_EQ(first["accountid"], "e1");
    EXPECT_EQ(first["isEnterpriseAccount"], "true");
    EXPECT_TRUE(first["encrypted_session"].isUndefined());
    EXPECT_EQ(editor.call("sketcheryCheckLogined"), first);
    EXPECT_EQ(server.requests(kSessionRoute).size(), 1);

    QString session;
    EXPECT_FALSE(KEncryptedSessionMgr::instance()->getEncryptedSession(session));
}

TEST_F(Login, AnsweredAfterAnAccountChangeSpeaksOfTheNextUserAlone)
{
    server.on(kSessionRoute, sessionOfCookie);
    Gate gate;
    server.on(kUserRecordRoute, heldBy(gate, json(R"({"data": {}})")));
    openView();
    editor.start("sketcheryCheckLogined");
    ASSERT_TRUE(waitForRequests(kUserRecordRoute));

    // The previous user's page is gone, and the next user's asks at once.
    editor.markPage();
    setProfileValue("account.ini", "account/userid", "2002");
    setProfileValue("account.ini", "account/cookie", "quelm_sid=next-user");
    emit app->getAccountSDK()->currentAccountChanged();
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    const int check = editor.start("sketcheryCheckLogined");
    ASSERT_TRUE(editor.waitUntil("__SKETCHERY__.encrypted_session === 'of quelm_sid=next-user'"));
    gate.open(); // The previous user's record arrives after the next user's session.

    const QJsonValue answer = editor.answer(check);
    EXPECT_EQ(answer["userid"], "2002");
    EXPECT_EQ(answer["encrypted_session"], "of quelm_sid=next-user");
}

TEST_F(Login, FollowsAnAccountThatAnotherProgramRewrites)
{
    server.on(kSessionRoute, sessionOfCookie);
    openEditor();
    ASSERT_EQ(editor.call("sketcheryCheckLogined")["encrypted_session"], "of " + accountCookie());
    QSignalSpy accountChanges(app->getAccountSDK(),
                              &kacctoutsdk::KAccountSdkProxy::currentAccountChanged);
    QSignalSpy loginChanges(app->loginService(), &KLoginService::userInfoChange);

    const QString file = zeb::profile::path("account.ini");
    const QByteArray original = readFile(file);
    const QByteArray originalCookie = accountCookie().toUtf8();
    const auto rewrite = [&](const QByteArray &text, bool byRename) {
        QFile out(byRename ? file + ".new" : file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(text), text.size());
        out.close();
        if (byRename)
            std::filesystem::rename((file + ".new").toStdString(), file.toStdString());
    };

    // Lengths differ, so that no rewrite can pass for the one before.
    const std::pair<const char *, bool> users[] = {
        {"2002", false}, {"30003", true}, {"400004", false}};
    for (const auto &[userId, byRename] : users) {
        SCOPED_TRACE(userId);
        const QString cookie = QString("quelm_sid=user-") + userId;
        QByteArray text = original;
        text.replace("userid=1001", "userid=" + QByteArray(userId));
        text.replace(originalCookie, cookie.toUtf8());
        const qsizetype known = accountChanges.size();
        editor.markPage();
        rewrite(text, byRename);

        // The page opens its diagram again for the next user.
        ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
        const QJsonValue check = editor.call("sketcheryCheckLogined");
        EXPECT_EQ(check["userid"], userId);
        EXPECT_EQ(check["encrypted_session"], "of " + cookie);
        EXPECT_EQ(editor.evaluate("__SKETCHERY__.encrypted_session"), "of " + cookie);
        EXPECT_EQ(editor.call("getFiles", {{"from", "0"}, {"count", "5"}})["result"], "ok");
        EXPECT_EQ(server.requests(kListRoute).constLast().headers["cookie"], cookie);

        // The same content again, in both ways, tells nobody anything.
        rewrite(text, !byRename);
        drainEvents();
        rewrite(text, byRename);
        drainEvents();
        EXPECT_EQ(accountChanges.size(), known + 1);
    }
    EXPECT_EQ(loginChanges.size(), accountChanges.size());
}

/// What the previous user started, when the next one has signed in meanwhile.
class AccountChange : public BridgeTest
{
protected:
    AccountChange()
    {
        // The editor's address tells whose it is, and the first user's waits for
        // `firstUsersEditor`.
        server.on("GET /api/v3/editor/sketchery/*", [this](const HttpRequest &request) {
            if (request.path.endsWith("/account"))
                return json(R"({"accountid": "a1", "encrypted_session": "the-session"})");
            const bool isFirstUser = request.headers["cookie"] == firstCookie;
            const QString url = server.url("/editor") + "?file_id=" + request.path.section('/', -1)
                                + "&user_id=" + (isFirstUser ? "1001" : "2002");
            const HttpReply reply = json(R"({"result": "ok", "url": ")" + url.toUtf8() + R"("})");
            return isFirstUser && holdFirstUsersEditor ? heldBy(firstUsersEditor, reply) : reply;
        });
    }

    void signInTheNextUser()
    {
        setProfileValue("account.ini", "account/userid", "2002");
        setProfileValue("account.ini", "account/cookie", "quelm_sid=next-user");
        emit app->getAccountSDK()->currentAccountChanged();
    }

    /// How often work of that kind has been logged as ended by the change.
    qsizetype endingsOf(const QString &work) const
    {
        const QRegularExpression ending(QRegularExpression::escape(work)
                                        + "[^\n]* ends: it began before the account changed");
        qsizetype count = 0;
        for (auto it = ending.globalMatch(logText()); it.hasNext(); it.next())
            ++count;
        return count;
    }

    const QString firstCookie = accountCookie();
    bool holdFirstUsersEditor = false;
    Gate firstUsersEditor;
};

TEST_F(AccountChange, AnUploadOfThePreviousUserGoesNoFurtherAndIsNotHeard)
{
    const QString file = writeFile("notes.txt", "the previous user's notes");
    Gate link;
    server.on(kUploadLinkRoute, heldBy(link, uploadLinkTo(server.url("/hub/f1"))));
    openEditor();
    editor.start("uploadLocalFile", {{"localPath", file}, {"callback", "done"}});
    ASSERT_TRUE(waitForRequests(kUploadLinkRoute));

    signInTheNextUser();
    ASSERT_TRUE(editor.waitForPage("user_id=2002"));
    editor.listen("done"); // The next user's page would hear the answer by the same name.
    link.open();
    ASSERT_TRUE(waitFor(
        [&] { return endingsOf("an upload") == 1 || !server.requests(kUploadRoute).isEmpty(); }));
    drainEvents();
    EXPECT_TRUE(server.requests(kUploadRoute).isEmpty());
    EXPECT_TRUE(server.requests(kUploadFinishRoute).isEmpty());
    EXPECT_TRUE(editor.received("done").isEmpty());
}

TEST_F(AccountChange, AnUploadThatIsStillReadingItsFileAnnouncesNothing)
{
    const QString file = writeFile("large.bin", {});
    ASSERT_TRUE(QFile::resize(file, qint64(16) << 30)); // Sparse: long to read, from no disk.
    openEditor();
    editor.start("uploadLocalFile", {{"localPath", file}, {"callback", "done"}});
    EXPECT_EQ(editor.call("getSupportedExportFormat")["result"], "ok"); // After the upload's call.

    signInTheNextUser();
    ASSERT_TRUE(waitFor([&] { return endingsOf("an upload") == 1; }));
    EXPECT_TRUE(server.requests(kUploadLinkRoute).isEmpty());
    EXPECT_TRUE(editor.received("done").isEmpty());
}

TEST_F(AccountChange, ALateEditorAddressOfThePreviousUserIsNeverLoaded)
{
    openEditor();
    holdFirstUsersEditor = true;
    ASSERT_TRUE(window()->openAddress("plugin://pageSketchery_Mind?8&5"));
    ASSERT_TRUE(
        waitFor([&] { return server.requests("GET /api/v3/editor/sketchery/8").size() == 1; }));
    auto *page = window()->findChildren<KVireoSketcheryPage *>().constLast();
    PageDriver diagram(page);

    signInTheNextUser();
    ASSERT_TRUE(diagram.waitForPage("file_id=8&user_id=2002"));
    const qsizetype ended = endingsOf("the drive's task");
    firstUsersEditor.open();
    ASSERT_TRUE(waitFor([&] {
        return endingsOf("the drive's task") > ended
               || diagram.view()->url().toString().contains("user_id=1001");
    }));
    drainEvents();
    EXPECT_TRUE(diagram.view()->url().toString().endsWith("file_id=8&user_id=2002"));
}

TEST_F(AccountChange, AFileListOfThePreviousUserNeverReachesThePage)
{
    Gate list;
    server.on(kListRoute, heldBy(list, json(R"({"files": [{"id": 7, "name": "A's plan"}]})")));
    openView("5");
    editor.start("getFiles");
    ASSERT_TRUE(waitForRequests(kListRoute));

    editor.markPage();
    signInTheNextUser();
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    list.open();
    EXPECT_TRUE(waitFor([&] { return endingsOf("the download task") == 1; }));
}

TEST_F(AccountChange, TheNextUsersEditorFindsNothingThatThePreviousUserStored)
{
    openEditor();
    editor.evaluate(R"((async () => {
        localStorage.setItem('plan', "A's plan");
        await new Promise((done) => {
            const opening = indexedDB.open('notes');
            opening.onupgradeneeded = () => opening.result.createObjectStore('notes');
            opening.onsuccess = () => {
                const writing = opening.result.transaction('notes', 'readwrite');
                writing.objectStore('notes').put("A's note", 1);
                writing.oncomplete = () => { opening.result.close(); done(); };
            };
        });
        await (await caches.open('drafts')).put('/draft', new Response("A's draft"));
        window.stored = true;
    })())");
    ASSERT_TRUE(editor.waitUntil("window.stored"));

    signInTheNextUser();
    ASSERT_TRUE(editor.waitForPage("user_id=2002"));
    editor.evaluate(R"((async () => {
        window.found = {storage: localStorage.length,
                        databases: (await indexedDB.databases()).map((database) => database.name),
                        caches: await caches.keys()};
    })())");
    ASSERT_TRUE(editor.waitUntil("window.found"));
    EXPECT_EQ(editor.evaluate("window.found"),
              parsed(R"({"storage": 0, "databases": [], "caches": []})"));
}

TEST_F(AccountChange, IsACompanyOfItsOwnAndNoOtherSpellingOfNoCompany)
{
    openEditor();
    QSignalSpy accountChanges(app->getAccountSDK(),
                              &kacctoutsdk::KAccountSdkProxy::currentAccountChanged);

    // "" for "0" and a new nickname leave the same user signed in, and a list asked for meanwhile
    // arrives.
    Gate list;
    server.on(kListRoute, heldBy(list, json(R"({"files": [{"id": 7}]})")));
    const int listed = editor.start("getFiles", {{"from", "0"}, {"count", "5"}});
    ASSERT_TRUE(waitForRequests(kListRoute));
    setProfileValue("account.ini", "account/companyid", "");
    setProfileValue("account.ini", "account/nickname", "Renamed User");
    drainEvents();
    list.open();
    EXPECT_EQ(editor.answer(listed)["result"], "ok");
    EXPECT_EQ(accountChanges.size(), 0);

    // A company alone is somebody else: everybody hears of it, and the page opens its diagram
    // again.
    editor.markPage();
    setProfileValue("account.ini", "account/companyid", "77");
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    EXPECT_EQ(accountChanges.size(), 1);
}

TEST_F(AccountChange, ThePreviousUsersPageIsGoneBeforeAnythingOfTheNextUserArrives)
{
    Gate nextUsersEditor;
    server.on(
        "GET /api/v3/editor/sketchery/7", [this, &nextUsersEditor](const HttpRequest &request) {
            const bool isFirstUser = request.headers["cookie"] == firstCookie;
            const QString url =
                server.url("/editor") + "?file_id=7&user_id=" + (isFirstUser ? "1001" : "2002");
            const HttpReply reply = json(R"({"result": "ok", "url": ")" + url.toUtf8() + R"("})");
            return isFirstUser ? reply : heldBy(nextUsersEditor, reply);
        });
    server.on("POST /save", json("{}"));
    openEditor();
    ASSERT_TRUE(editor.waitForPage("user_id=1001"));
    // What the previous user's page stores and sends as it goes.
    editor.evaluate(R"(addEventListener('pagehide', () => {
        localStorage.setItem('draft', "A's unsaved text");
        document.cookie = 'draft=1';
        fetch('/save', {method: 'POST', body: "A's unsaved text", keepalive: true});
    }))");

    signInTheNextUser();
    ASSERT_TRUE(waitFor([&] { return !server.requests("POST /save").isEmpty(); }));
    ASSERT_TRUE(editor.waitForPage("about:blank")); // While the next user's address is held.

    nextUsersEditor.open();
    ASSERT_TRUE(editor.waitForPage("user_id=2002"));
    EXPECT_EQ(editor.evaluate("localStorage.length"), 0);
    EXPECT_EQ(editor.evaluate("document.cookie"), "");
    for (const HttpRequest &request : server.requests("POST /save"))
        EXPECT_EQ(request.headers["cookie"], firstCookie + "; draft=1");
}
