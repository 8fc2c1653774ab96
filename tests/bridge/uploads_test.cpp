#include "tests/bridge/bridgetest.h"

#include <QDateTime>
#include <QDir>

class Upload : public BridgeTest
{
protected:
    QJsonValue upload() { return callWithCallback("uploadLocalFile", {{"localPath", file}}); }

    const QByteArray content = QByteArray(1 << 20, 'x');
    const QString file = writeFile("notes.v2.txt", content);
};

TEST_F(Upload, SendsTheFileInThreeSignedSteps)
{
    openView();
    EXPECT_EQ(upload(), parsed(R"({"result": "ok", "uploadFileId": "f1"})"));

    const HttpRequest link = server.requests(kUploadLinkRoute).value(0);
    const HttpRequest put = server.requests(kUploadRoute).value(0);
    const HttpRequest finish = server.requests(kUploadFinishRoute).value(0);
    EXPECT_EQ(object(link.body),
              (QJsonObject{{"business_type", "ai_mind_map"},
                           {"file_size", content.size()},
                           {"file_md5", QString(toolOutput("md5sum", {file}).left(32))},
                           {"file_name", "notes.v2.txt"},
                           {"file_type", "txt"}}));
    EXPECT_TRUE(put.body == content);
    EXPECT_EQ(put.headers["x-amz-acl"], "private");
    EXPECT_EQ(object(finish.body), object(R"({"business_type": "ai_mind_map", "file_id": "f1"})"));
    EXPECT_NE(link.headers["x-client-request-id"], finish.headers["x-client-request-id"]);
}

TEST_F(Upload, IsAcceptedByTheLocalHubOnlyWhileSignedIn)
{
    useLocalServices();
    openView();
    EXPECT_NE(upload()["uploadFileId"].toString(), "");

    editor.markPage();
    app->getAccountSDK()->logout();
    ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    EXPECT_EQ(upload(), errorBecause("upload request failed."));
}

TEST_F(Upload, AnswersExactlyOnceWhicheverStepFails)
{
    openView();
    const struct
    {
        const char *route;
        HttpReply reply;
        QJsonObject expected;
    } cases[] = {
        {kUploadLinkRoute, json("{}", 500), errorBecause("upload request failed.")},
        {kUploadLinkRoute, json(R"({"data": []})"), errorBecause("service not return data.")},
        {kUploadLinkRoute, json(R"({"data": {}})"), errorBecause("service not return data.")},
        {kUploadLinkRoute,
         json(R"({"data": {"file_id": "known", "upload_link": "http://a/"}})"),
         {{"result", "ok"}, {"uploadFileId", "known"}}},
        {kUploadLinkRoute, uploadLinkTo("file:///x"), errorBecause("putRequest create failed.")},
        {kUploadLinkRoute, uploadLinkTo(ScriptedServer::refusingUrl()),
         errorBecause("putFile request failed.")},
        {kUploadRoute, json("", 403), errorBecause("putFile request failed.")},
        {kUploadFinishRoute, json("", 500), errorBecause("finish request failed.")},
    };
    QJsonArray expectedAnswers;
    for (const auto &[route, reply, expected] : cases) {
        serveEverything();
        server.on(route, reply);
        EXPECT_EQ(editor.call("uploadLocalFile", {{"localPath", file}, {"callback", "done"}}),
                  QJsonValue());
        editor.waitForCallback("done", expectedAnswers.size());
        expectedAnswers << expected;
    }
    EXPECT_EQ(editor.received("done"), expectedAnswers);
}

TEST_F(Upload, RefusesAtOnceWhatCannotBeSent)
{
    openView();
    const auto start = [this](const QString &path, const QJsonValue &limit = 1) {
        return editor.call("uploadLocalFile",
                           {{"callback", "done"}, {"localPath", path}, {"sizeLimit", limit}});
    };
    EXPECT_EQ(editor.call("uploadLocalFile"), errorBecause("uploadCallback is empty."));
    EXPECT_EQ(start(""), errorBecause("localPath is empty."));
    for (const QString &path : {scratchPath("missing"), scratchPath(), QString("/dev/zero")})
        EXPECT_EQ(start(path), errorBecause("localFile open failed."));
    EXPECT_EQ(start(writeFile("large", content + 'x'))["errorcode"], 1);
    EXPECT_EQ(start(file, "many")["errorcode"], 1);
    EXPECT_TRUE(server.requests("POST *").isEmpty());

    for (const double limit : {1., 2048., 4096., 1e300})
        EXPECT_EQ(start(file, limit), QJsonValue()) << limit;

    setDomain("personalaibus", "");
    EXPECT_EQ(start(file), errorBecause("domainUrl is empty."));
}

TEST_F(Upload, NeedsTheNetworkModule)
{
    removePlugin("knetwork");
    openView();
    EXPECT_EQ(editor.call("uploadLocalFile", {{"callback", "done"}, {"localPath", file}}),
              errorBecause("Network manager create failed."));
}

// The file is read again when it is put: what goes out must be what the hub was told of.
TEST_F(Upload, FailsWhenWhatIsSentIsNotWhatWasAnnounced)
{
    openView();
    const QByteArray large(4 << 20, 'x');
    const QDateTime announced = QDateTime::currentDateTime().addSecs(-60);
    const struct
    {
        const char *change;
        std::function<void(const QString &)> make;
    } changes[] = {
        {"cut to half", [](const QString &path) { QFile::resize(path, 2 << 20); }},
        {"grown", [&](const QString &path) { QFile::resize(path, large.size() + 1); }},
        {"changed in place",
         [&](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("y");
             file.setFileTime(announced.addSecs(1), QFileDevice::FileModificationTime);
         }},
        {"rewritten at its size, its time put back",
         [&](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(large.size() / 2);
             file.write("y");
             file.flush();
             file.setFileTime(announced, QFileDevice::FileModificationTime);
         }},
    };
    for (const auto &[change, make] : changes) {
        SCOPED_TRACE(change);
        const QString path = writeFile("large.bin", large);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(announced, QFileDevice::FileModificationTime));
        file.close();
        Gate linkReply;
        server.on(kUploadLinkRoute, heldBy(linkReply, uploadLinkTo(server.url("/hub/f1"))));
        const int links = int(server.requests(kUploadLinkRoute).size());
        const int finishes = int(server.requests(kUploadFinishRoute).size());
        editor.listen("done");
        editor.start("uploadLocalFile", {{"localPath", path}, {"callback", "done"}});
        ASSERT_TRUE(waitForRequests(kUploadLinkRoute, links + 1));
        make(path);
        linkReply.open();

        EXPECT_EQ(editor.waitForCallback("done"),
                  errorBecause("localFile changed while it was uploaded."));
        EXPECT_EQ(server.requests(kUploadFinishRoute).size(), finishes);
    }
}

// The digest is of what went out: a change that comes after it is the next upload's.
TEST_F(Upload, HoldsWhatWasSentAndNotWhatTheFileBecameSince)
{
    openView();
    Gate putReply;
    server.on(kUploadRoute, heldBy(putReply, json("{}")));
    editor.start("uploadLocalFile", {{"localPath", file}, {"callback", "done"}});
    ASSERT_TRUE(waitForRequests(kUploadRoute));
    writeFile("notes.v2.txt", QByteArray(content.size(), 'y'));
    putReply.open();

    EXPECT_EQ(editor.waitForCallback("done"), parsed(R"({"result": "ok", "uploadFileId": "f1"})"));
    EXPECT_TRUE(server.requests(kUploadRoute).value(0).body == content);
}

namespace {

/// Whether this process holds the file open.
bool isOpenHere(const QString &path)
{
    const QDir descriptors("/proc/self/fd");
    const QString file = QFileInfo(path).canonicalFilePath();
    for (const QString &entry :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(descriptors.filePath(entry)).symLinkTarget() == file)
            return true;
    return false;
}

} // namespace

// A digest of gigabytes is taken in steps from the event loop, and ends with its page.
TEST_F(Upload, ReadsALargeFileWithoutHoldingThePage)
{
    openView();
    const QString path = writeFile("huge.bin", {});
    ASSERT_TRUE(QFile::resize(path, qint64(16) << 30)); // Sparse, so quick to read, but long.
    const QString stepped = writeFile("stepped.bin", QByteArray(5 << 20, 'x') + "tail");
    EXPECT_EQ(callWithCallback("uploadLocalFile", {{"localPath", stepped}}),
              parsed(R"({"result": "ok", "uploadFileId": "f1"})"));
    EXPECT_EQ(object(server.requests(kUploadLinkRoute).value(0).body)["file_md5"],
              QString(toolOutput("md5sum", {stepped}).left(32)));

    editor.start("uploadLocalFile", {{"localPath", path}, {"callback", "done"}});
    ASSERT_TRUE(waitFor([&] { return isOpenHere(path); }));
    EXPECT_EQ(server.requests(kUploadLinkRoute).size(), 1); // Still reading, to announce it.
    EXPECT_EQ(editor.call("getSupportedExportFormat")["result"], "ok");
    EXPECT_TRUE(isOpenHere(path));

    delete view;
    view = nullptr;
    EXPECT_TRUE(waitFor([&] { return !isOpenHere(path); }));
    EXPECT_EQ(server.requests(kUploadLinkRoute).size(), 1);
}
