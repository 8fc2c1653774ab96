#include "tests/service/servicetest.h"

#include "service/driverequests.h"

#include <zeb/settings.h>
#include <zeb/translators.h>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

constexpr char kPrivateGroup[] = "GET /api/groups/private";
constexpr char kEditor[] = "GET /api/v3/editor/sketchery/*";

class Drive : public ServiceTest
{
protected:
    Drive()
    {
        delete app->translator(); // The signals then carry the source texts.
        using Helper = KVireoSketcheryHelper;
        record(&Helper::updateSketcherySrc, "path");
        record(&Helper::updateSketcheryName, "name");
        record(&Helper::updateSketcheryUrl, "url");
        record(&Helper::updateSketcheryUrlFailed, "no url");
        record(&Helper::onRenameSuccess, "renamed");
        record(&Helper::onMoveFileToSuccess, "moved");
        record(&Helper::onDeleteFileSuccess, "deleted");
        record(&Helper::onRenameFailed, "not renamed");
        record(&Helper::onMoveFileFailed, "not moved");
        record(&Helper::onDeleteFileFailed, "not deleted");
    }

    /// Waits, and gives the signals since the last time as "<name>|<argument>|...".
    QStringList answers()
    {
        EXPECT_TRUE(waitUntilIdle());
        return std::exchange(m_answers, {});
    }

    [[nodiscard]] bool waitForAnswer(const QString &answer) const
    {
        return waitFor([&] { return m_answers.contains(answer); });
    }

    void lookUp(const QString &groupId, const QString &fileId)
    {
        drive->requestEditorUrl(groupId, fileId);
        drive->requestFileName(groupId, fileId);
        drive->requestFilePath(groupId, fileId);
    }

    void change(const QString &groupId, const QString &fileId)
    {
        drive->renameFile(groupId, fileId, "R&D=100%+ %2 é.skm");
        drive->moveFiles(groupId, "6", "9007199254740993", fileId);
        drive->deleteFile(groupId, fileId);
    }

private:
    template<class... Arguments>
    void record(void (KVireoSketcheryHelper::*signal)(Arguments...), const QString &name)
    {
        QObject::connect(drive, signal, &m_receiver, [this, name](Arguments... arguments) {
            m_answers << QStringList{name, QVariant(arguments).toString()...}.join('|');
        });
    }

    QStringList m_answers;
    QObject m_receiver;
};

TEST_F(Drive, LooksADiagramUpWithTheAccountsCookie)
{
    server.on(kEditor, json(R"({"result": "ok", "url": "http://editor/"})"));
    server.on("GET /api/v3/groups/5/files/7", json(R"({"fname": "Plan.skm"})"));
    server.on("GET /api/v3/groups/5/files/7/path", json(R"({"result": "ok", "group_name": "Mine",
        "path": [{"folder_name": "a"}, {"folder_name": "b"}]})"));

    lookUp("5", "7");
    EXPECT_THAT(answers(),
                UnorderedElementsAre("url|7|http://editor/", "name|7|Plan.skm", "path|7|Mine/a/b"));
    EXPECT_EQ(server.requests(kEditor).value(0).target, "/api/v3/editor/sketchery/7?groupid=5");
    for (const HttpRequest &request : server.requests()) {
        EXPECT_EQ(request.headers["cookie"], accountCookie());
        EXPECT_EQ(request.headers["origin"], server.url());
        EXPECT_EQ(request.headers["x-requested-with"], "XMLHttpRequest");
    }
}

TEST_F(Drive, EndsTheCallsWhoseLookupFindsNoPrivateGroup)
{
    server.on(kEditor, json(R"({"result": "ok", "url": "u"})"));
    const auto expectToEnd = [&] {
        lookUp({}, "7");
        EXPECT_THAT(answers(), ElementsAre("no url|7"));
    };
    forEachFault("drive", kPrivateGroup, expectToEnd);
    for (const char *refusal : {R"({"result": "ok"})", R"({"result": "ok", "group": [5]})",
                                R"({"result": "OK", "group": {"groupid": "5"}})"}) {
        SCOPED_TRACE(refusal);
        server.on(kPrivateGroup, json(refusal));
        expectToEnd();
    }
    EXPECT_TRUE(server.requests(kEditor).isEmpty());

    // Each call asks again.
    server.on(kPrivateGroup, json(R"({"result": "ok", "group": {"groupid": "5"}})"));
    drive->requestEditorUrl({}, "8");
    drive->requestEditorUrl({}, "8");
    EXPECT_THAT(answers(), ElementsAre("url|8|u", "url|8|u"));
    EXPECT_THAT(server.requests(kEditor).value(0).target.toStdString(),
                testing::EndsWith("groupid=5"));
}

TEST_F(Drive, CallsWaitOnForALookupThatIsStillUnderWay)
{
    server.on(kEditor, json(R"({"result": "ok", "url": "u"})"));
    Gate gate;
    server.on(kPrivateGroup, heldBy(gate, json(R"({"result": "ok", "group": {"groupid": "5"}})")));
    drive->requestEditorUrl({}, "8");
    ASSERT_TRUE(waitFor([&] { return !server.requests(kPrivateGroup).isEmpty(); }));

    server.on(kPrivateGroup, json("", 503));
    drive->requestEditorUrl({}, "7");
    ASSERT_TRUE(waitForAnswer("no url|7"));
    gate.open();
    EXPECT_THAT(answers(), ElementsAre("no url|7", "url|8|u"));
}

TEST_F(Drive, DoesNotUseThePreviousUsersGroup)
{
    Gate gate;
    server.on(kPrivateGroup, heldBy(gate, json(R"({"result": "ok", "group": {"groupid": "5"}})")));
    drive->requestFileName({}, "7");
    ASSERT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));

    server.on(kPrivateGroup, heldBy(gate, json(R"({"result": "ok", "group": {"groupid": "6"}})")));
    server.on("GET /api/v3/groups/6/files/7", json(R"({"fname": "Theirs"})"));
    changeAccount();
    drive->requestFileName({}, "7"); // As the tab does for the next user.
    gate.open();
    EXPECT_THAT(answers(), ElementsAre("name|7|Theirs"));
}

TEST_F(Drive, TellsThePageWheneverItGetsNoEditorAddress)
{
    forEachFault("drive", "GET *", [&] {
        lookUp("5", "7");
        EXPECT_THAT(answers(), ElementsAre("no url|7"));
    });

    server.on("GET *", json(R"({"result": "OK", "url": "u", "fname": 3, "path": "x"})"));
    lookUp("5", "7");
    EXPECT_THAT(answers(), UnorderedElementsAre("no url|7", "name|7|"));

    server.on("GET *", json("gone", 404));
    drive->requestEditorUrl("5", "a b");
    EXPECT_THAT(answers(), ElementsAre("no url|a b"));
    const QString report = "url:" + server.url("/api/v3/editor/sketchery/a%20b?groupid=,msg:gone");
    EXPECT_TRUE(logText().contains("network_error," + report));
    EXPECT_EQ(monitorRecords().constLast()["message"], report);
}

TEST_F(Drive, LetsNoIdSteerARequest)
{
    drive->deleteFile("5/../6", "7?x=%2E#");
    answers();
    EXPECT_EQ(server.requests().value(0).target,
              "/api/v3/groups/5%2F..%2F6/files/7%3Fx%3D%252E%23");
    EXPECT_EQ(groupFilesUrl("5", "0&x=1", "%1"),
              server.url("/api/v3/groups/5/files?groupid=5&offset=0%26x%3D1&count=%251"));

    for (const char *dots : {".", ".."}) {
        lookUp(dots, "7");
        change(dots, "7");
        EXPECT_THAT(answers(), UnorderedElementsAre("no url|7", "not renamed|7|network error!|",
                                                    "not moved|7|network error!|",
                                                    "not deleted|7|network error!"));
    }
    for (const char *fileId : {".", "..", ""}) {
        drive->deleteFile("5", fileId);
        EXPECT_THAT(answers(), ElementsAre(QString("not deleted|%1|network error!").arg(fileId)));
    }
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Drive, RenamesMovesAndDeletes)
{
    server.on("*", json("{}"));
    change("5", "7");
    EXPECT_THAT(answers(), UnorderedElementsAre("name|7|R&D=100%+ %2 é.skm", "renamed|7|true",
                                                "moved|7|true", "deleted|7|true"));

    const QMap<QString, QString> form{
        {"groupid", "5"}, {"fileid", "7"}, {"fname", "R&D=100%+ %2 é.skm"}};
    EXPECT_EQ(server.requests("PUT /api/v3/groups/5/files/7").value(0).form(), form);
    EXPECT_EQ(
        server.requests("POST /api/v3/groups/5/files/batch/move").value(0).body,
        R"({"fileids":[7],"groupid":5,"target_groupid":6,"target_parentid":9007199254740993})");
    EXPECT_EQ(server.requests("DELETE /api/v3/groups/5/files/7").size(), 1);
    for (const HttpRequest &request : server.requests()) {
        EXPECT_EQ(request.headers["cookie"], accountCookie());
        EXPECT_EQ(request.headers["origin"], server.url());
    }

    drive->renameFile("5", "7", QString("Plan") + QChar(0xd800) + ".skm");
    EXPECT_THAT(answers(), ElementsAre("not renamed|7|This name is not valid text.|invalidName"));
    EXPECT_EQ(server.requests("PUT *").size(), 1);
}

TEST_F(Drive, NeverCallsAFailedChangeASuccess)
{
    forEachFault("drive", "*", [&] {
        change("5", "7");
        EXPECT_THAT(answers(), UnorderedElementsAre("not renamed|7|network error!|",
                                                    "not moved|7|network error!|",
                                                    "not deleted|7|network error!"));
    });

    for (const int status : {200, 403}) {
        server.on("*", json(R"({"result": "denied", "msg": "No %1."})", status));
        change("5", "7");
        EXPECT_THAT(answers(),
                    UnorderedElementsAre("not renamed|7|No %1.|denied", "not moved|7|No %1.|denied",
                                         "not deleted|7|No %1."));
    }
    EXPECT_TRUE(logText().contains("move file errCode:403,errorMsg:No %1."));
}

TEST_F(Drive, OutlivesTheApplicationWithRequestsInFlight)
{
    server.on("*", heldBy(Gate(), json("{}")));
    lookUp("5", "7");
    change("5", "7");
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 6; }));
    changeAccount();
}

TEST_F(Drive, SendsTheEditorsQueryToTheDebugAddress)
{
    const QString url = "http://editor/edit?file_id=7&name=a%26b";
    EXPECT_EQ(KVireoSketcheryHelper::applyDebugEditUrl(url), url);
    zeb::KPluginsSettings().setValue("kvireosketchery/debug/edit_url", "http://debug/x?own=1");
    EXPECT_EQ(KVireoSketcheryHelper::applyDebugEditUrl(url), "http://debug/x?file_id=7&name=a%26b");
}

} // namespace
