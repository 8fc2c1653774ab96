/*
 * Follows the bridge's document calls from the page's arguments to the request that is sent, the
 * answer that comes back and the page that opens. One parameterised suite runs create, list,
 * rename and delete in sequence against local services; the other tests script the server's reply
 * by route, which must be set before the call that is to meet it. Where the order of replies
 * matters, a Gate holds one back until the test opens it.
 */
#include "tests/bridge/bridgetest.h"

#include "service/kvireosketcheryhelper.h"

#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/window/kvireocentralarea.h>

class Documents : public BridgeTest
{
protected:
    // Null when the current page is of another type, so callers check the result before they use
    // it.
    KVireoSketcheryPage *currentDiagram()
    {
        return qobject_cast<KVireoSketcheryPage *>(window()->centralArea()->currentPage());
    }

    /// The names that the drive lists.
    QStringList listedNames()
    {
        QStringList names;
        // Asks for the first 50 files. On a drive with more, the list would be cut, and comparing
        // it with an earlier one would prove nothing.
        const QJsonArray files =
            editor.call("getFiles", {{"from", 0}, {"count", 50}})["files"].toArray();
        for (const QJsonValue &file : files)
            names << file["fname"].toString();
        return names;
    }
};

// The parameter is the account's company id, and the same steps must hold for "0" and "42".
class DocumentsOnTheLocalDrive : public Documents, public testing::WithParamInterface<const char *>
{
};

TEST_P(DocumentsOnTheLocalDrive, AreCreatedListedRenamedAndDeleted)
{
    // Written to the profile before the services and the view start, so that both begin under this
    // company.
    setProfileValue("account.ini", "account/companyid", GetParam());
    useLocalServices();
    openView({}, window());
    // Taken first, so that the comparison after the deletion does not depend on what the drive
    // holds at the start.
    const QStringList before = listedNames();

    // The characters &, % and + have a meaning of their own in a form body, and the name must come
    // back from the drive with them unchanged.
    const QString fileId =
        editor.call("newFile", {{"name", "R&D 100%+.skm"}})["file_id"].toString();
    EXPECT_TRUE(listedNames().contains("R&D 100%+.skm"));

    KVireoSketcheryPage *page = currentDiagram();
    ASSERT_TRUE(page);
    PageDriver diagram(page);
    ASSERT_TRUE(diagram.waitUntil("document.title === 'R&D 100%+'"));
    ASSERT_TRUE(waitFor([page] { return page->initialSubPage()->windowTitle() == "R&D 100%+"; }));
    // The last suffix alone is dropped: "Q&A v1.2.skm" becomes "Q&A v1.2", not "Q&A v1".
    EXPECT_EQ(diagram.call("rename", {{"fileid", fileId}, {"fname", "Q&A v1.2.skm"}}),
              parsed(R"({"result": "ok", "newname": "Q&A v1.2"})"));
    EXPECT_EQ(page->initialSubPage()->windowTitle(), "Q&A v1.2");
    EXPECT_TRUE(listedNames().contains("Q&A v1.2.skm"));

    EXPECT_EQ(editor.call("del", {{"fileid", fileId}})["result"], "ok");
    EXPECT_EQ(listedNames(), before);
    // The second deletion of the same id must fail, which shows that the first one really removed
    // the file.
    EXPECT_NE(editor.call("del", {{"fileid", fileId}})["result"], "ok");
}

INSTANTIATE_TEST_SUITE_P(PersonalAndCompany, DocumentsOnTheLocalDrive, testing::Values("0", "42"));

TEST_F(Documents, EveryFormValueArrivesWholeAndAddsNoField)
{
    openView("5");
    // The value & would end a field and = would split one, so they must arrive as %26 and %3D. The
    // slash tells the methods apart: newFile sends R&D_100%+.skm, while importFile keeps the slash
    // as %2F.
    const QJsonObject args{{"name", "R&D/100%+.skm"}, {"template", "a&b=c"}};

    EXPECT_EQ(editor.call("newFile", args),
              parsed(R"({"result": "ok", "chart_id": "s8", "file_id": "8"})"));
    editor.call("importFile", args);

    const QList<HttpRequest> requests = server.requests(kCreateRoute);
    ASSERT_EQ(requests.size(), 2);
    // The whole body is compared, so an added field or another order of fields fails as well.
    // importFile has its own order and one more field, sketchery_def_temp_id.
    EXPECT_EQ(requests[0].body, "groupid=5&name=R%26D_100%25%2B.skm&sketchery_category=0"
                                "&sketchery_template=a%26b%3Dc&add_name_index=true&parentid=0");
    EXPECT_EQ(requests[1].body, "groupid=5&name=R%26D%2F100%25%2B.skm&sketchery_category=0"
                                "&sketchery_template=a%26b%3Dc&parentid=0&add_name_index=true"
                                "&sketchery_def_temp_id=");
    EXPECT_EQ(requests[0].headers["cookie"], accountCookie());
}

TEST_F(Documents, ACreatedDiagramOpensInThePageOfItsSuffix)
{
    openView("5", window());
    // Only a lower-case .skm suffix leads to the flow page here, even after another dot. The
    // upper-case suffix and the name without a dot lead to the mind page.
    const struct
    {
        const char *method, *name;
        KVireoPluginWidget::WidgetType type;
    } cases[] = {{"newFile", "a.b.skm", KVireoPluginWidget::SketcheryFlow},
                 {"newFile", "a.SKM", KVireoPluginWidget::SketcheryMind},
                 {"importFile", "skm", KVireoPluginWidget::SketcheryMind}};
    int id = 10;
    for (const auto &[method, name, type] : cases) {
        // A new id for each round, 11, 12 and 13, so that the page of the round before cannot pass
        // for the new one.
        server.on(kCreateRoute, json(R"({"id": )" + QByteArray::number(++id) + "}"));
        editor.call(method, {{"name", name}});

        KVireoSketcheryPage *page = currentDiagram();
        ASSERT_TRUE(page && waitFor([page] { return page->hasEditorUrl(); }));
        EXPECT_EQ(page->fileId(), QString::number(id));
        EXPECT_EQ(page->widgetType(), type) << name;
        // Compared as a std::string, since == between two const char pointers would compare
        // addresses. A diagram from newFile can be renamed, an imported one cannot.
        EXPECT_EQ(page->canRename(), method == std::string("newFile"));
    }
}

TEST_F(Documents, PassesOnWhatTheServiceAnswers)
{
    // rename needs the diagram page that openEditor gives; from a plain view it answers "groupid
    // is empty".
    openEditor();
    const QByteArray refusal = R"({"result": "denied", "msg": "why"})";
    // The methods treat the same reply differently. getFiles and rename turn "OK" into "ok",
    // newFile passes it on as it came. An "ok" without an id is a failure for newFile, and del
    // fails on status 500 even when the body says "ok". An import that gets an empty body with
    // status 500 answers an empty object.
    const struct
    {
        const char *method, *route;
        HttpReply reply;
        QByteArray expected;
    } cases[] = {
        {"getFiles", kListRoute, json(refusal), refusal},
        {"getFiles", kListRoute, json(R"({"result": "OK"})"), R"({"result": "ok", "files": null})"},
        {"getFiles", kListRoute, json("[]"), R"({"result": "failed"})"},
        {"newFile", kCreateRoute, json(R"({"result": "OK", "id": 8})"),
         R"({"result": "OK", "logined": true, "description": ""})"},
        {"newFile", kCreateRoute, json(R"({"result": "ok"})"), R"({"result": "failed"})"},
        {"importFile", kCreateRoute, json(refusal, 403),
         R"({"result": "denied", "description": "why"})"},
        {"importFile", kCreateRoute, json("", 500), "{}"},
        {"rename", kRenameRoute, json(R"({"result": "OK", "fname": "Plan"})"),
         R"({"result": "ok", "newname": "Plan"})"},
        {"rename", kRenameRoute, json(refusal, 409),
         R"({"result": "denied", "description": "why"})"},
        {"rename", kRenameRoute, json("{}", 302), R"({"result": "failed"})"},
        {"del", kDeleteRoute, json(refusal, 403), refusal},
        {"del", kDeleteRoute, json(R"({"result": "ok"})", 500), R"({"result": "failed"})"},
    };
    for (const auto &[method, route, reply, expected] : cases) {
        server.on(route, reply);
        EXPECT_EQ(editor.call(method, {{"fileid", "7"}}), parsed(expected))
            << method << ' ' << reply.body.data();
    }
}

// A small list that unpacks to much fails as it passes the limit, and the shell goes on.
TEST_F(Documents, AFileListLargerThanItsLimitFailsAsItArrives)
{
    constexpr double kMostGrowthMiB = 96;
    openEditor();
    // The reply unpacks to 512 MiB, far beyond the growth allowed below, so unpacking it whole
    // before checking its size would show.
    server.on(kListRoute, gzipBomb(scratchPath(), 512 << 20));
    // A peak does not fall again, so the difference also catches a large buffer that was freed
    // before the answer came.
    const double before = peakMemoryMiB();
    const QJsonValue answer = editor.call("getFiles", {});
    EXPECT_EQ(answer["result"], "failed");
    EXPECT_THAT(answer["reason"].toString().toStdString(), testing::HasSubstr("larger than"));
    EXPECT_LT(peakMemoryMiB() - before, kMostGrowthMiB + kAllocatorSlackMiB);
    // An ordinary list must still be read after the failure.
    server.on(kListRoute, json(R"({"files": [{"id": 7}]})"));
    EXPECT_EQ(editor.call("getFiles", {})["files"], parsed(R"([{"id": 7}])"));
}

TEST_F(Documents, RefusesANameThatWouldArriveAsAnother)
{
    openEditor();
    const QString control = KVireoSketcheryHelper::tr("A name cannot hold control characters.");
    const QString broken = KVireoSketcheryHelper::tr("This name is not valid text.");
    const QString blank = KVireoSketcheryHelper::tr("This name cannot be used.");
    // As a page's script writes them: a lone surrogate cannot pass through QJsonObject.
    const struct
    {
        // The name is a JavaScript literal with its quotes, put into the script as it stands, so
        // the escapes are resolved by the page and not in C++.
        const char *method, *key, *name;
        QString reason;
    } cases[] = {
        {"rename", "fname", R"("\u0000x.skm")", control},
        {"newFile", "name", R"("a\nb.skf")", control},
        {"importFile", "name", R"("\u009b.skm")", control},
        {"rename", "fname", R"("\ud800.skm")", broken},
        {"newFile", "name", R"("x\udc00.skf")", broken},
        {"rename", "fname", R"("   .skm")", blank},
        {"newFile", "name", R"("\u3000\u200b.skf")", blank},
        {"importFile", "name", R"(" ")", blank},
        {"importFile", "name", R"(".skm")", blank},
    };
    for (const auto &[method, key, name, reason] : cases) {
        // The reset to undefined matters: without it the wait below would accept the answer of the
        // round before.
        editor.evaluate(QString("window.named = undefined; vireo.call('%1', {fileid: '7', %2: %3})"
                                ".then(answer => { window.named = JSON.stringify(answer); })")
                            .arg(method, key, name));
        ASSERT_TRUE(editor.waitUntil("window.named !== undefined"));
        EXPECT_EQ(parsed(editor.evaluate("window.named").toString().toUtf8()),
                  QJsonObject({{"result", "invalidName"}, {"description", reason}}))
            << method << ' ' << name;
    }
    // The names must be refused before anything is sent; an error that came back from the server
    // would not do.
    EXPECT_TRUE(server.requests(kRenameRoute).isEmpty());
    EXPECT_TRUE(server.requests(kCreateRoute).isEmpty());
}

TEST_F(Documents, AnIdThatNamesNoFileSendsNothing)
{
    openEditor();
    for (const char *method : {"rename", "del"}) {
        // As the last part of a path, "." and ".." are resolved away, and an empty id leaves the
        // path of the whole collection, so the request would address something other than a file.
        for (const char *fileId : {"", ".", ".."})
            EXPECT_EQ(editor.call(method, {{"fileid", fileId}}), parsed(R"({"result": "failed"})"));
    }
    // Now a view without a diagram: the file id is valid, but rename has no group to go with it.
    openView("5");
    EXPECT_EQ(editor.call("rename", {{"fileid", "7"}})["description"], "groupid is empty");

    EXPECT_TRUE(server.requests("PUT *").isEmpty());
    EXPECT_TRUE(server.requests(kDeleteRoute).isEmpty());
}

TEST_F(Documents, AReplacedCreationThatWasRefusedIsNotReportedDone)
{
    openView("5");
    Gate gate;
    server.on(kCreateRoute, heldBy(gate, json(R"({"result": "full"})")));
    // Started without waiting for its answer, since its reply is held until the gate opens.
    editor.start("newFile", {{"callback", "done"}});
    ASSERT_TRUE(waitForRequests(kCreateRoute));
    // The route now serves its usual reply again, so the second creation succeeds while the first
    // is still held.
    serveEverything();
    EXPECT_EQ(editor.call("newFile")["result"], "ok");

    gate.open();
    // "full" is the first creation's own outcome; the success of the one that replaced it must not
    // be reported in its stead.
    EXPECT_EQ(editor.waitForCallback("done")["result"], "full");
}

TEST_F(Documents, TheCallbackHearsOnlyFromACreationThatWasReplaced)
{
    openView("5");
    const QJsonObject args{{"name", "A.skf"}, {"callback", "done"}};
    // Neither of these two creations is replaced. They answer their own calls, and though they
    // name a callback, it must hear nothing from them.
    EXPECT_EQ(editor.call("newFile", args)["result"], "ok");
    server.on(kCreateRoute, json("", 500));
    EXPECT_EQ(editor.call("importFile", args), QJsonObject());

    const struct
    {
        const char *method;
        HttpReply reply;
        const char *result, *detail;
    } cases[] = {
        {"newFile", json(R"({"result": "ok", "id": 9})"), "ok", "path"},
        {"importFile", json("", 500), "failed", "reason"},
    };
    // Numbers the callbacks across both rounds, so a call too many would shift the numbers and
    // show up as a wrong answer.
    int heard = 0;
    for (const auto &[method, reply, result, detail] : cases) {
        Gate gate;
        server.on(kCreateRoute, heldBy(gate, reply));
        // Counted before the start, so that the wait is for this round's request and not for an
        // earlier one.
        const qsizetype sent = server.requests(kCreateRoute).size();
        const int replaced = editor.start(method, args);
        ASSERT_TRUE(waitForRequests(kCreateRoute, int(sent) + 1));
        serveEverything();
        EXPECT_EQ(editor.call(method, args)["result"], "ok");
        // The replaced call itself ends with null; what became of its creation goes to the
        // callback.
        EXPECT_EQ(editor.answer(replaced), QJsonValue()) << method;

        gate.open();
        const QJsonValue answer = editor.waitForCallback("done", heard++);
        EXPECT_EQ(answer["result"], result) << method;
        EXPECT_EQ(answer.toObject().keys(), (QStringList{detail, "result"})) << method;
    }
    EXPECT_EQ(editor.waitForCallback("done", 0)["path"], "");
}

TEST_F(Documents, ADeletionGivesUpOnASilentServer)
{
    openView("5");
    // Nobody keeps this Gate, so it cannot be opened. The call below returns only because the
    // deletion gives up by itself.
    server.on(kDeleteRoute, heldBy(Gate(), json("{}")));

    EXPECT_EQ(editor.call("del", {{"fileid", "7"}}), parsed(R"({"result": "failed"})"));
}

TEST_F(Documents, ADeletionIsAnsweredWhenItsOwnReplyArrives)
{
    openView("5");
    Gate first, second;
    // One route and one gate for each file, so that the test alone decides which reply arrives
    // first.
    server.on("DELETE */files/1", heldBy(first, json(R"({"result": "ok"})")));
    server.on("DELETE */files/2", heldBy(second, json(R"({"result": "ok"})")));
    const int early = editor.start("del", {{"fileid", "1"}});
    ASSERT_TRUE(waitForRequests("DELETE */files/1"));
    const int late = editor.start("del", {{"fileid", "2"}});
    ASSERT_TRUE(waitForRequests("DELETE */files/2"));

    first.open();
    // Waits for either of the two, so that an answer given to the wrong deletion is caught and not
    // waited past.
    ASSERT_TRUE(waitFor([&] { return editor.isSettled(early) || editor.isSettled(late); }));
    EXPECT_TRUE(editor.isSettled(early));
    EXPECT_FALSE(editor.isSettled(late));
    EXPECT_EQ(editor.answer(early)["result"], "ok");
    second.open();
    EXPECT_EQ(editor.answer(late)["result"], "ok");
}

TEST_F(Documents, AnOpenedDiagramJoinsTheRecentFiles)
{
    KVireoSketcheryPage *page = openEditor();
    editor.call("addToRecentFiles", {{"title", "No id"}});
    editor.call("addToRecentFiles", {{"fileid", "7"}, {"title", "Plan"}, {"type", "FLOW"}});

    EXPECT_EQ(page->fileType(), KVireoSketcheryPage::Flow);
    // Two calls were made but one record is expected: the call without a file id adds none.
    ASSERT_EQ(shellCalls("addRoamingFileRecord").size(), 1);
    // Compared by value, whatever the keys are called. The page's type FLOW must be recorded as
    // sk_flow, together with the diagram's group 5.
    EXPECT_THAT(shellCalls("addRoamingFileRecord")[0].toVariantMap().values(),
                testing::IsSupersetOf(QVariantList{"Plan", "7", "5", "sk_flow"}));
}
