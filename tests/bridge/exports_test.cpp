/*
 * Saves diagrams to disk through downloadOptimized, download and saveBase64Img, and checks what
 * the target and its folder hold after success, failure, cancel or a closed tab. Bytes go first to
 * a partial file, named with .fbltmp, which takes the target's name once the body is whole, so the
 * old file stands until then. Export supplies arguments and folder checks, TwoTransfers holds
 * transfers halfway in tabs of their own, and Transfers puts one case through both an export and a
 * download. RawServer replaces the scripted server where the framing of a reply matters.
 */
#include "tests/bridge/bridgetest.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/flockfailure.h"
#include "tests/support/rawserver.h"
#include "tests/support/slowresolver.h"
#include "tests/support/synctrace.h"

#include <zeb/dirs.h>
#include <zeb/profile.h>

#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

constexpr char kWriteFailed[] = "something wrong occurs, write file failed";

/// Text that compresses well, and unpacks to more than one piece of the decoder.
QByteArray longPlan()
{
    QByteArray plan;
    // Since 7 and 26 share no factor, the text runs through the whole alphabet before it repeats:
    // a, h, o, v, then c, as 28 % 26 is 2.
    for (int i = 0; i < 300'000; ++i)
        plan += char('a' + i * 7 % 26);
    return plan;
}

QByteArray gzipped(const QByteArray &plain)
{
    // With -n the header holds neither name nor time and keeps its ten bytes, on which rawDeflated
    // relies.
    return toolOutput("gzip", {"-c", "-n"}, plain);
}

/// Behind gzip's ten bytes of header lies the raw stream, and behind that eight of trailer.
QByteArray rawDeflated(const QByteArray &plain)
{
    const QByteArray gzip = gzipped(plain);
    // The length leaves out 10 + 8 bytes: of a gzip file of 1018 bytes, the 1000 from offset 10
    // remain.
    return gzip.mid(10, gzip.size() - 18);
}

QByteArray zlibWrapped(const QByteArray &plain)
{
    return qCompress(plain).mid(4); // After Qt's own length.
}

HttpReply encodedAs(const QByteArray &body, const QByteArray &encoding)
{
    HttpReply reply = bytes(body);
    reply.headers.insert("Content-Encoding", encoding);
    return reply;
}

} // namespace

class Export : public BridgeTest
{
protected:
    // The path is percent-encoded, so the space in "my plan.png" arrives as %20. The callback name
    // must match the one the tests listen for, "done".
    QJsonObject exportArgs(const QString &path) const
    {
        return {{"url", server.url("/plan.png")},
                {"savefilename", percentEncoded(path)},
                {"callback", "done"}};
    }

    // Gives what the callback hears, not what the call itself returns. Leaving `replace` out, as
    // exportArgs does, replaces the file too.
    QJsonValue exportTo(const QString &path, bool replace = true)
    {
        QJsonObject args = exportArgs(path);
        args.insert("replace", replace);
        return callWithCallback("downloadOptimized", args);
    }

    /// The server sends the first part of the file, and then nothing.
    void stallTheServer()
    {
        // Of 1 MiB, 100,000 bytes are sent. The Gate is a temporary that nobody can open, so the
        // rest does not come.
        server.on("GET /plan.png", heldBy(Gate(), bytes(QByteArray(1 << 20, 'x')), 100'000));
    }

    [[nodiscard]] bool waitForPartialFile()
    {
        // Asks for a size above zero, since the file may be there before its first bytes are.
        return waitFor([this] { return QFileInfo(target + ".fbltmp").size() > 0; });
    }

    void expectOnlyTheOldFile()
    {
        EXPECT_EQ(readFile(target), "old");
        // Lists the folder as well, so a partial file left behind fails the check even when the
        // target is intact.
        EXPECT_EQ(filesBeside(target), QStringList{"my plan.png"});
    }

    // Initialised with the fixture, so an old file is in place before a test body runs.
    const QString target = writeFile("my plan.png", "old");
};

TEST_F(Export, ReplacesTheTargetOrTakesTheNextFreeName)
{
    openView();
    writeFile("my plan(1).png", "other");

    // The target and number 1 are both taken, so the export gets number 2.
    EXPECT_EQ(exportTo(target, false)["path"], scratchPath("my plan(2).png"));
    EXPECT_EQ(readFile(target), "old");

    EXPECT_EQ(exportTo(target), (QJsonObject{{"result", "ok"}, {"path", target}}));
    EXPECT_EQ(readFile(target), "new");
    // The target, number 1 and number 2, and no partial file beside them.
    EXPECT_EQ(filesBeside(target).size(), 3);
}

TEST_F(Export, TheEditorsToolbarWritesFilesThatOtherToolsRead)
{
    useLocalServices();
    openView({}, window());
    chooseInFileDialog(scratchPath());
    editor.call("selectDownloadDirPath", {{"type", "flow"}});
    editor.call("newFile", {{"name", "Road map.skm"}});
    PageDriver diagram(window()->findChild<KVireoSketcheryPage *>());
    // Waits until the page shows a folder, since the toolbar's export needs one to write to.
    ASSERT_TRUE(diagram.waitUntil("document.getElementById('folder')?.textContent"));

    for (const auto &[format, type] : {std::pair{"png", "image/png"},
                                       {"jpg", "image/jpeg"},
                                       {"svg", "image/svg+xml"},
                                       {"pdf", "application/pdf"}}) {
        diagram.evaluate(QString("document.getElementById('format').value = '%1';"
                                 "document.getElementById('export').click()")
                             .arg(format));
        const QString path = scratchPath("Road map.") + format;
        // The file bears this name only once it is whole, so the next line may read it at once.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(path); })) << format;
        // The file tool judges by content, so a PNG that was merely named .jpg would fail.
        EXPECT_EQ(toolOutput("file", {"--brief", "--mime-type", path}).trimmed(), type);
    }
}

TEST_F(Export, FollowsRedirectsAndCarriesNoCookie)
{
    openEditor();
    // The rename goes to the same server first, so a cookie kept from it would show in the
    // requests below.
    editor.call("rename", {{"fileid", "7"}});
    server.on("GET /plan.png", redirectTo(server.url("/real.png")));
    server.on("GET /real.png", bytes("real"));

    EXPECT_EQ(exportTo(target)["result"], "ok");
    EXPECT_EQ(readFile(target), "real");
    // The pattern covers both the redirecting address and the one it leads to.
    for (const HttpRequest &request : server.requests("GET /*.png"))
        EXPECT_EQ(request.headers["cookie"], "");
}

TEST_F(Export, RefusesWhatItCannotSave)
{
    openView();
    // The suffix must match in case and follow a dot. The third name holds a null character: the
    // explicit length of 9 keeps the part after it, and code that stopped at the null would write
    // a.sh.
    for (const QString &name :
         {QString("a.PNG"), QString("png"), QString::fromUtf8("a.sh\0.png", 9)})
        EXPECT_EQ(editor.call("downloadOptimized", exportArgs(scratchPath() + '/' + name)),
                  failedBecause("unsupported export format"));
    EXPECT_EQ(editor.call("downloadOptimized", exportArgs("")),
              failedBecause("file name is empty"));
    // A missing folder is not created for an export; the write fails.
    EXPECT_EQ(exportTo(scratchPath("missing/a.png")), failedBecause(kWriteFailed));
    expectOnlyTheOldFile();

    // Here the transfer itself succeeds and the last step fails, because a folder bears the
    // target's name. The partial file must still go.
    writeFile("folder.png/content", "kept");
    EXPECT_EQ(exportTo(scratchPath("folder.png")),
              failedBecause("something wrong occurs, rename file failed!"));
    EXPECT_EQ(filesBeside(target), (QStringList{"folder.png", "my plan.png"}));
}

TEST_F(Export, KeepsTheOldFileWhenTheTransferBreaks)
{
    openView();
    // A body that breaks off, an error status, a redirect to itself and an empty body. The last is
    // no network error and has its own reason.
    const QList<QPair<HttpReply, QString>> cases{{cutOffAfter(1000), "network error"},
                                                 {json("sorry", 500), "network error"},
                                                 {redirectTo("/plan.png"), "network error"},
                                                 {bytes(""), "export file is not exist"}};
    for (const auto &[reply, reason] : cases) {
        server.on("GET /plan.png", reply);
        EXPECT_EQ(exportTo(target), failedBecause(reason));
        // A transfer that reported both its error and its end would call back twice.
        EXPECT_EQ(editor.received("done").size(), 1);
        expectOnlyTheOldFile();
    }
}

TEST_F(Export, SavesAnEncodedReplyDecodedOrNotAtAll)
{
    openView();
    const QByteArray plan = longPlan();
    const QByteArray gzip = gzipped(plan);
    const QByteArray raw = rawDeflated(plan);

    // Coding names match in either case, x-gzip means gzip, and deflate is accepted both in its
    // zlib wrapping and raw.
    for (const auto &[body, encoding] : {std::pair{gzip, "gzip"},
                                         {gzip, "x-gzip"},
                                         {zlibWrapped(plan), "deflate"},
                                         {raw, "Deflate"},
                                         {plan, "identity"},
                                         {plan, ""}}) {
        server.on("GET /plan.png", encodedAs(body, encoding));
        EXPECT_EQ(exportTo(target)["result"], "ok") << encoding;
        // EXPECT_TRUE on purpose: EXPECT_EQ would print 300,000 bytes on a failure.
        EXPECT_TRUE(readFile(target) == plan) << encoding;
    }

    // The loop above replaced the file, and the checks below look for "old" again.
    writeFile("my plan.png", "old");
    // Unknown and doubled codings, a trailer cut in two, bytes after the end, plain text that
    // claims to be gzip, half a stream, and a single byte, which is too little to tell wrapped
    // from raw.
    for (const auto &[body, encoding] : {std::pair{gzip, "br"},
                                         {gzip, "gzip, gzip"},
                                         {gzip.left(gzip.size() - 4), "gzip"},
                                         {gzip + "more", "gzip"},
                                         {plan, "gzip"},
                                         {raw.left(raw.size() / 2), "deflate"},
                                         {raw.left(1), "deflate"}}) {
        server.on("GET /plan.png", encodedAs(body, encoding));
        EXPECT_EQ(exportTo(target), failedBecause("network error")) << encoding;
        expectOnlyTheOldFile();
    }
}

TEST_F(Export, TellsWrappedFromRawDeflateHoweverTheBodyArrives)
{
    openView();
    const QByteArray plan = longPlan();
    for (const auto &[kind, body] :
         {std::pair{"wrapped", zlibWrapped(plan)}, {"raw", rawDeflated(plan)}}) {
        SCOPED_TRACE(kind);
        writeFile("my plan.png", "old");
        // The zlib header has two bytes, so the first alone does not settle which kind of deflate
        // this is.
        Gate rest;
        server.on("GET /plan.png", heldBy(rest, encodedAs(body, "deflate"), 1));
        editor.listen("done");
        editor.start("downloadOptimized", exportArgs(target));
        // Mostly the one byte that the server sends before it waits comes alone, and the kind
        // shows only in the next read. The decoder's own test takes a body byte by byte.
        ASSERT_TRUE(waitForRequests("GET /plan.png"));
        rest.open();

        EXPECT_EQ(editor.waitForCallback("done"),
                  (QJsonObject{{"result", "ok"}, {"path", target}}));
        EXPECT_TRUE(readFile(target) == plan);
    }
}

// A reply in chunks that breaks off between two of them can pass for whole with QtNetwork, mostly
// when it is already there as the request goes out. An encoded body is held to its own end.
TEST_F(Export, FailsAnEncodedReplyCutBetweenTwoChunks)
{
    constexpr int kRounds = 10; // Each makes one such false success or none.
    openView();
    const QByteArray plan = longPlan();
    for (const auto &[encoding, body] :
         {std::pair{"gzip", gzipped(plan)}, {"deflate", zlibWrapped(plan)}}) {
        const QByteArray half = body.left(body.size() / 2);
        RawServer raw;
        // One whole chunk, its size in hexadecimal, then the connection ends without the chunk of
        // size 0 that marks the end of a body.
        raw.answerEachConnectionAtOnce(
            "HTTP/1.1 200 OK\r\nContent-Encoding: " + QByteArray(encoding)
            + "\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(half.size(), 16)
            + "\r\n" + half + "\r\n");
        QJsonObject args = exportArgs(target);
        args["url"] = raw.url("/plan.png");
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(testing::Message() << encoding << ", round " << round);
            EXPECT_EQ(callWithCallback("downloadOptimized", args), failedBecause("network error"));
            expectOnlyTheOldFile();
        }
    }
}

TEST_F(Export, KeepsTheOldFileWhenTheDiskIsFull)
{
    openView();
    // Large, since the limit also holds for the browser's shared memory.
    constexpr int kRoom = 24 << 20;
    // One byte more than the disk takes.
    const QByteArray tooMuch(kRoom + 1, 'x');
    // A small body that unpacks to too much fills the disk as well.
    HttpReply packed = bytes(toolOutput("gzip", {"-c"}, tooMuch));
    packed.headers.insert("Content-Encoding", "gzip");
    // The limit is set after gzip has run and holds until the end of the test.
    const FileSizeLimit limit(kRoom);

    for (const HttpReply &reply : {bytes(tooMuch), packed}) {
        server.on("GET /plan.png", reply);
        EXPECT_EQ(exportTo(target), failedBecause(kWriteFailed));
        expectOnlyTheOldFile();
    }

    // Handed to the bridge directly, so that the base64 text, a third longer than the image, need
    // not pass through the browser, whose shared memory is under the same limit.
    KxWebViewJSContext image;
    image.parse({}, {}, {{"imagepath", target}, {"imagedata", QString(tooMuch.toBase64())}});
    bridge->handleMethod("saveBase64Img", image, true);
    EXPECT_EQ(image.result()["reason"], kWriteFailed);
    expectOnlyTheOldFile();
}

TEST_F(Export, NeverCopiesALocalFile)
{
    openView();
    QJsonObject args = exportArgs(target);
    args["url"] = "file:///etc/passwd";
    // Goes through the callback like a failed transfer, since the suffix is accepted and the
    // refusal concerns the URL.
    editor.start("downloadOptimized", args);

    EXPECT_EQ(editor.waitForCallback("done"), failedBecause("network error"));
    expectOnlyTheOldFile();
}

TEST_F(Export, KeepsTheOldFileWhenCancelledOrClosed)
{
    openView();
    stallTheServer();
    editor.start("downloadOptimized", exportArgs(target));
    ASSERT_TRUE(waitForPartialFile());
    // A page runs one export at a time. The second is refused in the call's own answer, while the
    // callback still waits for the first.
    EXPECT_EQ(editor.call("downloadOptimized", exportArgs(scratchPath("b.png"))),
              failedBecause("download task is running!"));

    editor.call("cancelDownloadTask");
    EXPECT_EQ(editor.waitForCallback("done"),
              parsed(R"({"result": "canceled", "reason": "download has been canceled!"})"));
    expectOnlyTheOldFile();

    editor.start("downloadOptimized", exportArgs(target));
    ASSERT_TRUE(waitForPartialFile());
    // The check follows at once, so the partial file must be gone by the time the destructor
    // returns.
    delete view;
    expectOnlyTheOldFile();
}

TEST_F(Export, ACancelWithNoExportRunningStillReachesTheLastExportsCallback)
{
    openView();
    EXPECT_EQ(exportTo(target)["result"], "ok");

    EXPECT_EQ(editor.call("cancelDownloadTask"), QJsonValue());
    // Number 1 is the second callback; number 0 was the finished export's own. The file it wrote
    // must stay.
    EXPECT_EQ(editor.waitForCallback("done", 1),
              parsed(R"({"result": "canceled", "reason": "download has been canceled!"})"));
    EXPECT_EQ(readFile(target), "new");
}

TEST_F(Export, KeepsTheOldFileWhenTheShellIsKilledAndThenStartsAfresh)
{
    stallTheServer();
    // The page starts the export as it loads, since the test has no hold on a page in another
    // process.
    server.on("GET /editor", html("<script>vireo.call('downloadOptimized', "
                                  + QJsonDocument(exportArgs(target)).toJson() + ")</script>"));
    QProcess shell;
    // Runs under the test's own profile, so it meets the same account and server settings as the
    // views in this process.
    shell.start(zeb::dirs::frameworks("vireo"),
                {"--profile", zeb::profile::path(), "plugin://pageSketchery_Mind?7&5"});
    ASSERT_TRUE(waitForPartialFile()) << shell.readAllStandardError().data();
    // A kill leaves the shell no chance to tidy up, so its partial file stays behind for the next
    // export to deal with.
    shell.kill();
    ASSERT_TRUE(shell.waitForFinished());
    EXPECT_EQ(readFile(target), "old");

    serveEverything();
    openView();
    EXPECT_EQ(exportTo(target)["result"], "ok");
    EXPECT_EQ(readFile(target), "new");
    // The new export must also have removed the killed shell's partial file.
    EXPECT_EQ(filesBeside(target), QStringList{"my plan.png"});
}

TEST_F(Export, SavesAnImageOrTouchesNothing)
{
    openView();
    const auto save = [this](const QString &path, const QString &data, bool replace = true) {
        return editor.call(
            "saveBase64Img",
            {{"imagepath", percentEncoded(path)}, {"imagedata", data}, {"replace", replace}});
    };
    EXPECT_EQ(save("", "bmV3"), failedBecause("image file name is empty"));
    EXPECT_EQ(save(target, ""), failedBecause("download data length is zero!"));
    // Base64 decoding skips characters outside its alphabet, so "!!!" decodes to nothing and is
    // treated like empty data.
    EXPECT_EQ(save(target, "!!!"), failedBecause("download data length is zero!"));
    EXPECT_EQ(save(scratchPath("a.jpeg"), "bmV3"),
              failedBecause("unsupported image export format"));
    expectOnlyTheOldFile();

    EXPECT_EQ(save(target, "bmV3", false)["path"], scratchPath("my plan(1).png"));
    // Backslashes are taken as separators, and the answer gives the path with slashes.
    EXPECT_EQ(save(QString(target).replace('/', '\\'), "bmV3")["path"], target);
    EXPECT_EQ(readFile(target), "new");
}

TEST_F(Export, RemembersAFolderForEachTypeOfDiagram)
{
    openView();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    chooseInFileDialog(scratchPath());
    EXPECT_EQ(editor.call("selectDownloadDirPath", {{"type", "flow"}})["path"], scratchPath());
    // An empty choice stands for a dismissed dialog, which must leave the remembered folder as it
    // was.
    chooseInFileDialog({});
    EXPECT_EQ(editor.call("selectDownloadDirPath", {{"type", "flow"}})["path"], scratchPath());

    // A new view must still know the folder, so it cannot live in the old view alone.
    delete view;
    openView();
    // No folder was chosen for "mind", and "Flow" with a capital is another type than "flow", so
    // both fall back to the desktop.
    for (const auto &[type, folder] :
         {std::pair{"flow", scratchPath()}, {"mind", desktop}, {"Flow", desktop}})
        EXPECT_EQ(editor.call("getDownloadDefaultPath", {{"type", type}})["defaultpath"], folder);
}

TEST_F(Export, ADownloadGoesWhereTheUserSays)
{
    openEditor();
    const QJsonObject args{{"url", server.url("/plan.png")},
                           {"showDialog", true},
                           {"filename", "a%20b.png"},
                           {"filter", percentEncoded("Pictures (*.png)")},
                           {"openAfterDownloaded", true}};

    // Without showDialog the call answers null and saves nothing.
    EXPECT_EQ(editor.call("download", {{"url", args["url"]}}), QJsonValue());
    // Registered before the call, because the dialog opens while the call is running.
    whenShown<QFileDialog>([](QFileDialog &dialog) {
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Pictures (*.png)"});
        EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith("/a b.png"));
        dialog.reject();
    });
    EXPECT_EQ(editor.call("download", args), failedBecause("file name is empty"));

    server.on("GET /plan.png", json("sorry", 500));
    chooseInFileDialog(target);
    EXPECT_EQ(callWithCallback("download", args)["result"], "failed");
    // The record carries the body of the error reply, here "sorry", beside the URL.
    EXPECT_EQ(monitorRecords().last()["message"], "url:" + server.url("/plan.png") + ",msg:sorry");
    expectOnlyTheOldFile();

    serveEverything();
    chooseInFileDialog(target);
    EXPECT_EQ(callWithCallback("download", args),
              (QJsonObject{{"result", "ok"}, {"path", target}}));
    EXPECT_EQ(readFile(target), "new");
    // One call after two downloads that both asked for opening: the failed one must not open a
    // file.
    ASSERT_EQ(shellCalls("notifyOpenFiles").size(), 1);
    EXPECT_EQ(shellCalls("notifyOpenFiles")[0]["files"], QJsonArray{target});
}

namespace {

enum class Kind { Export, Download };
// The ways a transfer ends: the server sends the rest, it breaks the connection, or the tab is
// deleted.
enum class End { Whole, Cut, Closed };

/// Tells whose bytes a file holds.
QString summary(const QByteArray &content)
{
    // The test for emptiness comes first because content[0] needs a byte. A body of one letter
    // gives "100000 times a", two bodies mingled give "mixed", and short text such as "old" is
    // returned as it is.
    if (content.isEmpty() || content.count(content[0]) != content.size())
        return content.size() < 20 ? QString(content) : "mixed";
    return QString("%1 times %2").arg(QString::number(content.size()), QString(content[0]));
}

const char *nameOf(Kind kind)
{
    return kind == Kind::Export ? "export" : "download";
}

const char *nameOf(End end)
{
    return end == End::Whole ? "whole" : end == End::Cut ? "cut" : "closed";
}

/// A transfer to the target from a tab of its own, which the server holds halfway.
struct Transfer
{
    Kind kind;
    QByteArray body;
    bool replace = true;
    Gate gate = {};
    // A QPointer turns null when the view is deleted, so the tests may delete it again after an
    // End::Closed.
    QPointer<KxWebViewContainer> view = {};
    PageDriver page = {};
};

} // namespace

class TwoTransfers : public Export
{
protected:
    // The server stops after this many bytes; the bodies are twice as long.
    static constexpr int kHalf = 50'000;

    void start(Transfer &transfer, const QString &path)
    {
        // Starts in a new tab, since one page refuses a second export while the first is running.
        // Callers must check HasFatalFailure afterwards, because an ASSERT in here ends this
        // helper alone.
        server.on("GET " + path, heldBy(transfer.gate, bytes(transfer.body), kHalf));
        transfer.view = new KxWebViewContainer(nullptr);
        transfer.view->setJsObject(new KVireoSketcheryAPI(transfer.view, nullptr, "5", "0"));
        transfer.view->load(server.url("/editor"));
        transfer.page = PageDriver(transfer.view);
        ASSERT_TRUE(transfer.page.waitForPage("/editor"));
        // Listens before the start, so that the callback exists when the answer comes.
        transfer.page.listen("done");
        if (transfer.kind == Kind::Export) {
            transfer.page.start("downloadOptimized", {{"url", server.url(path)},
                                                      {"savefilename", percentEncoded(target)},
                                                      {"callback", "done"},
                                                      {"replace", transfer.replace}});
        } else {
            chooseInFileDialog(target);
            transfer.page.start("download", {{"url", server.url(path)},
                                             {"showDialog", true},
                                             {"filename", "plan.png"},
                                             {"callback", "done"}});
        }
        // Looks through the partial files by content, not by name, since a second transfer to the
        // same target has to use another name.
        ASSERT_TRUE(waitFor([&] { return somePartialFileHolds(transfer.body.left(kHalf)); }));
    }

    /// What the transfer answers, or null when its tab has closed.
    static QJsonValue end(Transfer &transfer, End how)
    {
        // A closed tab can no longer answer, so null stands for it, and null["result"] does not
        // equal "ok".
        if (how == End::Closed) {
            delete transfer.view;
            return {};
        }
        how == End::Whole ? transfer.gate.open() : transfer.gate.cut();
        return transfer.page.waitForCallback("done");
    }

    /// Exports and downloads to the target, each ended in every way, beside a partial file that
    /// they must leave alone and that is the target's only other file.
    void transferBeside(const QString &partialFile, const QList<End> &ends)
    {
        // Read before the first transfer, so that a change by one of the rounds shows.
        const QByteArray content = readFile(partialFile);
        for (const Kind kind : {Kind::Export, Kind::Download}) {
            for (const End how : ends) {
                SCOPED_TRACE(testing::Message() << nameOf(kind) << ": " << nameOf(how));
                // A whole transfer of an earlier round has replaced the file, so it is written
                // anew.
                writeFile("my plan.png", "old");
                Transfer transfer{kind, QByteArray(2 * kHalf, 'a')};
                start(transfer, "/a.png");
                if (HasFatalFailure())
                    return;
                EXPECT_EQ(end(transfer, how)["result"] == "ok", how == End::Whole);
                EXPECT_EQ(summary(readFile(target)),
                          how == End::Whole ? summary(transfer.body) : "old");
                EXPECT_EQ(readFile(partialFile), content);
                EXPECT_EQ(filesBeside(target), (QStringList{QFileInfo(target).fileName(),
                                                            QFileInfo(partialFile).fileName()}));
                // Closes the tab before the next round starts one to the same target.
                delete transfer.view;
            }
        }
    }

    bool somePartialFileHolds(const QByteArray &content) const
    {
        const QDir folder = QFileInfo(target).dir();
        const QStringList names = folder.entryList({"*.fbltmp"}, QDir::Files);
        return std::any_of(names.begin(), names.end(), [&](const QString &name) {
            // Equality, not a prefix: the partial file must hold exactly the first half, which
            // also shows that the server has stopped there.
            return readFile(folder.filePath(name)) == content;
        });
    }
};

TEST_F(TwoTransfers, ToOneFileNeitherMixNorLoseTheirBodies)
{
    const QJsonObject ok{{"result", "ok"}, {"path", target}};
    // Four pairs, two orders and three endings make 24 rounds. Each body is a single letter, so a
    // mixture of the two would show in the summary.
    for (const auto &[first, second] : {std::pair{Kind::Export, Kind::Export},
                                        {Kind::Export, Kind::Download},
                                        {Kind::Download, Kind::Export},
                                        {Kind::Download, Kind::Download}}) {
        for (const bool laterEndsFirst : {false, true}) {
            for (const End how : {End::Whole, End::Cut, End::Closed}) {
                SCOPED_TRACE(testing::Message()
                             << nameOf(first) << " then " << nameOf(second) << ", "
                             << (laterEndsFirst ? "the later" : "the earlier")
                             << " ends first: " << nameOf(how));
                writeFile("my plan.png", "old");
                // A leftover already has the first partial name. It must neither get into a body
                // nor remain at the end.
                writeFile("my plan.png.fbltmp", "left by a crash");
                Transfer earlier{first, QByteArray(2 * kHalf, 'a')};
                Transfer later{second, QByteArray(2 * kHalf, 'b')};
                start(earlier, "/a.png");
                start(later, "/b.png");
                if (HasFatalFailure())
                    return;
                Transfer &firstToEnd = laterEndsFirst ? later : earlier;
                Transfer &lastToEnd = laterEndsFirst ? earlier : later;

                const QJsonValue answer = end(firstToEnd, how);
                if (how == End::Whole) {
                    EXPECT_EQ(answer, ok);
                    EXPECT_EQ(summary(readFile(target)), summary(firstToEnd.body));
                } else {
                    // For a closed tab the answer is null, which passes here as well.
                    EXPECT_NE(answer["result"], "ok");
                    EXPECT_EQ(readFile(target), "old");
                }
                // However the first one ended, the other must still come through, and the file of
                // the one that ends last stands.
                EXPECT_EQ(end(lastToEnd, End::Whole), ok);
                EXPECT_EQ(summary(readFile(target)), summary(lastToEnd.body));
                EXPECT_EQ(filesBeside(target), QStringList{"my plan.png"});
                delete earlier.view;
                delete later.view;
            }
        }
    }
}

TEST_F(TwoTransfers, LeaveALivePartialFileOfAnotherProcessAlone)
{
    // The transfer of another shell to the same target, which holds its partial file locked.
    const QString theirs = writeFile("my plan.png.fbltmp", "of another process");
    QProcess other;
    // flock keeps the lock for as long as cat waits for input. With --nonblock it fails instead of
    // waiting if the lock is taken.
    other.start("flock", {"--nonblock", theirs, "sh", "-c", "echo held; exec cat"});
    // The line "held" is printed under the lock, so the transfers below begin only once it is in
    // force.
    ASSERT_TRUE(waitFor([&] { return other.canReadLine(); })) << qPrintable(other.errorString());

    transferBeside(theirs, {End::Whole, End::Cut});
    // The end of its input ends cat, and with it the lock. An exit code of 0 shows that the
    // process held on until then.
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished());
    EXPECT_EQ(other.exitCode(), 0);
}

TEST_F(TwoTransfers, GoOnUnlockedWhereTheFileSystemHasNoLocks)
{
    // Without locks, nobody can tell a crash's leftover from a live partial file of another.
    const QString unknown = writeFile("my plan.png.fbltmp", "of whom?");
    // Three errors by which a file system or kernel says that it has no locks to give. They must
    // not fail the transfer.
    for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(strerror(error));
        const FlockFailure noLocks(error);
        // The unlocked file must stay here, unlike in the next test, where locks work and show
        // that nobody holds it.
        transferBeside(unknown, {End::Whole, End::Cut, End::Closed});
        if (HasFatalFailure())
            return;
    }
}

TEST_F(TwoTransfers, RemoveEveryLeftoverOfTheirTargetThatNobodyHolds)
{
    for (const Kind kind : {Kind::Export, Kind::Download}) {
        SCOPED_TRACE(nameOf(kind));
        writeFile("my plan.png", "old");
        // The first three are partial names of this target, without a number or with one. In the
        // fourth "x" is no number, and the fifth belongs to another target, so both must stay.
        for (const char *name :
             {"my plan.png.fbltmp", "my plan.png.1.fbltmp", "my plan.png.12.fbltmp",
              "my plan.png.x.fbltmp", "other.png.1.fbltmp"})
            writeFile(name, "left by a crash");
        Transfer transfer{kind, QByteArray(2 * kHalf, 'a')};
        start(transfer, "/a.png");
        if (HasFatalFailure())
            return;
        EXPECT_EQ(end(transfer, End::Whole)["result"], "ok");
        EXPECT_EQ(summary(readFile(target)), summary(transfer.body));
        EXPECT_EQ(filesBeside(target),
                  (QStringList{"my plan.png", "my plan.png.x.fbltmp", "other.png.1.fbltmp"}));
        delete transfer.view;
    }
}

// A name is taken by whatever bears it, though it leads nowhere.
TEST_F(TwoTransfers, TakeTheNextNameWhenALinkBearsTheirs)
{
    const QString link = scratchPath("my plan.png.fbltmp");
    // The link leads to a file that does not exist. A check that follows links would call the name
    // free, and writing through it would create "nowhere".
    ASSERT_TRUE(QFile::link(scratchPath("nowhere"), link));
    for (const Kind kind : {Kind::Export, Kind::Download}) {
        SCOPED_TRACE(nameOf(kind));
        writeFile("my plan.png", "old");
        Transfer transfer{kind, QByteArray(2 * kHalf, 'a')};
        start(transfer, "/a.png");
        if (HasFatalFailure())
            return;
        EXPECT_EQ(end(transfer, End::Whole)["result"], "ok");
        EXPECT_EQ(summary(readFile(target)), summary(transfer.body));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(scratchPath("nowhere")));
        // The list does not show the dangling link, which is why it is checked separately above.
        EXPECT_EQ(filesBeside(target), QStringList{"my plan.png"});
        delete transfer.view;
    }
}

TEST_F(TwoTransfers, ThatReplaceNothingEachKeepTheirOwnNewFile)
{
    Transfer earlier{Kind::Export, QByteArray(2 * kHalf, 'a'), false};
    Transfer later{Kind::Export, QByteArray(2 * kHalf, 'b'), false};
    start(earlier, "/a.png");
    start(later, "/b.png");
    // Both transfers are halfway at this point, so the second had to choose its name while the
    // first had not yet placed its file.
    if (HasFatalFailure())
        return;
    const QString first = end(earlier, End::Whole)["path"].toString();
    const QString second = end(later, End::Whole)["path"].toString();

    // Compared as a set: the two names must differ, but which transfer gets which number is left
    // open.
    EXPECT_EQ(QSet<QString>({first, second}),
              QSet<QString>({scratchPath("my plan(1).png"), scratchPath("my plan(2).png")}));
    EXPECT_EQ(summary(readFile(first)), summary(earlier.body));
    EXPECT_EQ(summary(readFile(second)), summary(later.body));
    EXPECT_EQ(readFile(target), "old");
    delete earlier.view;
    delete later.view;
}

// Runs the same URL and target through either kind of transfer, so that a test can hold both to
// one rule.
class Transfers : public Export
{
protected:
    /// What an export or a download from `url` to the target answers.
    QJsonValue transfer(Kind kind, const QString &url)
    {
        if (kind == Kind::Export) {
            QJsonObject args = exportArgs(target);
            args["url"] = url;
            return callWithCallback("downloadOptimized", args);
        }
        // The chosen path decides where the download goes; the file name in the arguments is a
        // mere suggestion to the dialog.
        chooseInFileDialog(target);
        return callWithCallback("download",
                                {{"url", url}, {"showDialog", true}, {"filename", "a.png"}});
    }
};

/// A reply in chunks: a first chunk, and then whatever `rest` holds.
QByteArray chunked(const QByteArray &firstChunk, const QByteArray &rest)
{
    // Chunk sizes are hexadecimal: 1000 is written 3e8 and 150,000 is 249f0. With an empty `rest`
    // the reply ends without its last chunk.
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n"
           + QByteArray::number(firstChunk.size(), 16) + "\r\n" + firstChunk + "\r\n" + rest;
}

// Whether the answer is there as the request goes out or comes after it, a body ends only with its
// last chunk, and a chunk size is a number.
TEST_F(Transfers, NeverTakeABrokenChunkedReplyForWhole)
{
    // Whether the closed reply could pass for whole depends on timing, so it gets many rounds; the
    // wrong chunk sizes get few.
    constexpr int kRounds = 50;
    constexpr int kFewRounds = 5;
    openView();
    const QByteArray half(150'000, 'n');
    const struct
    {
        const char *name;
        QByteArray reply;
        int rounds;
    } replies[] = {
        {"closed after a whole chunk", chunked(QByteArray(1000, 'n'), {}), kRounds},
        {"a chunk size of zz", chunked(half, "zz\r\n" + half + "\r\n0\r\n\r\n"), kFewRounds},
        {"a chunk size of -10", chunked(half, "-10\r\n" + half + "\r\n0\r\n\r\n"), kFewRounds},
    };
    for (const Kind kind : {Kind::Export, Kind::Download}) {
        for (const auto &[name, reply, rounds] : replies) {
            // At once means that the reply already waits when the request goes out; otherwise it
            // is given for one request at a time.
            for (const bool atOnce : {true, false}) {
                RawServer raw;
                if (atOnce)
                    raw.answerEachConnectionAtOnce(reply);
                int answeredOk = 0;
                for (int round = 0; round < rounds; ++round) {
                    SCOPED_TRACE(testing::Message() << nameOf(kind) << ", " << name << ", "
                                                    << (atOnce ? "at once" : "after the request")
                                                    << ", round " << round);
                    if (!atOnce)
                        raw.answer({{reply}});
                    // Adds 1 for a false success. Counting them lets the rounds go on, and the
                    // check after the loop reports the total.
                    answeredOk += transfer(kind, raw.url("/plan.png"))["result"] == "ok";
                    EXPECT_EQ(readFile(target), "old");
                    EXPECT_EQ(filesBeside(target), QStringList{"my plan.png"});
                }
                EXPECT_EQ(answeredOk, 0) << nameOf(kind) << ", " << name;
            }
        }
    }
}

HttpReply partOfTheFile()
{
    // Bytes 0 to 14 are these fifteen. The reply is complete in itself, but it is a piece of a
    // file of 5000 bytes, so it must not be saved as the file.
    HttpReply reply = bytes("fifteen bytes..");
    reply.status = 206;
    reply.headers.insert("Content-Range", "bytes 0-14/5000");
    return reply;
}

// The download of a compressed body has the export's decoder and end checks.
TEST_F(Transfers, FailWhatIsNotTheWholeFileAndDecodeTheRest)
{
    openView();
    const QByteArray plan = longPlan();
    const QByteArray gzip = gzipped(plan);
    const QByteArray raw = rawDeflated(plan);
    // In the two cuts the stream breaks off. In "gzip without its trailer" the compressed stream
    // is whole, and just the eight bytes that confirm it are gone. A second gzip member counts as
    // data after the end.
    const struct
    {
        const char *name;
        HttpReply reply;
    } failures[] = {
        {"206", partOfTheFile()},
        {"gzip, cut in half", encodedAs(gzip.left(gzip.size() / 2), "gzip")},
        {"raw deflate, cut in half", encodedAs(raw.left(raw.size() / 2), "deflate")},
        {"two gzip members", encodedAs(gzip + gzipped("more"), "gzip")},
        {"gzip without its trailer", encodedAs(gzip.chopped(8), "gzip")},
        {"gzip, empty", encodedAs("", "gzip")},
        {"br", encodedAs(gzip, "br")},
        {"compress", encodedAs(gzip, "compress")},
        {"unknown", encodedAs(gzip, "x-mine")},
    };
    for (const Kind kind : {Kind::Export, Kind::Download}) {
        for (const auto &[name, reply] : failures) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << ", " << name);
            // Needed in each round, since the successes of the kind before have replaced the file.
            writeFile("my plan.png", "old");
            server.on("GET /plan.png", reply);
            EXPECT_EQ(transfer(kind, server.url("/plan.png"))["result"], "failed");
            expectOnlyTheOldFile();
        }
        for (const auto &[body, encoding] : {std::pair{gzip, "gzip"}, {raw, "deflate"}}) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << ", " << encoding);
            server.on("GET /plan.png", encodedAs(body, encoding));
            EXPECT_EQ(transfer(kind, server.url("/plan.png"))["result"], "ok");
            EXPECT_TRUE(readFile(target) == plan);
        }
    }
}

QByteArray rawReply(const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n" + headers + "\r\n" + body;
}

// Fields that repeat count as one list, and an answer whose end or encoding can be read two ways is
// no file. Trailers come after the body and say nothing of it.
TEST_F(Transfers, ReadTheFramingOfAnAnswerOneWayOrRefuseIt)
{
    openView();
    const QByteArray plan = longPlan();
    const QByteArray gzip = gzipped(plan);
    // The number exceeds what 64 bits hold, so a reader that overflowed or gave up on it would
    // have to guess where the body ends.
    const QByteArray tooLong = "Content-Length: 99999999999999999999999\r\n";
    // Each reply has two readings. With lengths 10 and 5 the file would have ten bytes or five;
    // 0x10 is 16 in hexadecimal, just what is sent, but 0 if reading stops at the x.
    const struct
    {
        const char *name;
        QByteArray reply;
    } failures[] = {
        {"two lengths", rawReply("Content-Length: 10\r\nContent-Length: 5\r\n", "0123456789")},
        {"two lengths in one field", rawReply("Content-Length: 10, 5\r\n", "0123456789")},
        {"a length too large to read", rawReply(tooLong, QByteArray(100, 'n'))},
        {"a length that is no number", rawReply("Content-Length: 0x10\r\n", QByteArray(16, 'n'))},
        {"gzip twice, on two lines",
         rawReply("Content-Encoding: gzip\r\nContent-Encoding: gzip\r\n", gzipped(gzip))},
        {"a transfer coding before chunked",
         rawReply("Transfer-Encoding: gzip, chunked\r\n",
                  QByteArray::number(gzip.size(), 16) + "\r\n" + gzip + "\r\n0\r\n\r\n")},
        {"a transfer coding alone", rawReply("Transfer-Encoding: gzip\r\n", gzip)},
    };
    // These look alike but have one reading: equal lengths agree, identity changes nothing, and an
    // encoding named in a trailer does not apply to the body before it.
    const struct
    {
        const char *name;
        QByteArray reply;
        QByteArray file;
    } successes[] = {
        {"the same length twice", rawReply("Content-Length: 5\r\nContent-Length: 5\r\n", "plain"),
         "plain"},
        {"identity, then gzip on another line",
         rawReply("Content-Encoding: identity\r\nContent-Encoding: gzip\r\n", gzip), plan},
        {"an encoding in a trailer",
         rawReply("Transfer-Encoding: chunked\r\nTrailer: Content-Encoding\r\n",
                  "5\r\nplain\r\n0\r\nContent-Encoding: gzip\r\n\r\n"),
         "plain"},
    };
    for (const Kind kind : {Kind::Export, Kind::Download}) {
        RawServer raw;
        for (const auto &[name, reply] : failures) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << ", " << name);
            writeFile("my plan.png", "old");
            // Given before the transfer starts, as the server has no answer of its own for the
            // request.
            raw.answer({{reply}});
            EXPECT_EQ(transfer(kind, raw.url("/plan.png"))["result"], "failed");
            expectOnlyTheOldFile();
        }
        for (const auto &[name, reply, file] : successes) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << ", " << name);
            raw.answer({{reply}});
            EXPECT_EQ(transfer(kind, raw.url("/plan.png"))["result"], "ok");
            EXPECT_TRUE(readFile(target) == file);
        }
    }
}

// A cancel or a closed tab ends a transfer at once, though its server's name is still resolving.
TEST_F(Transfers, EndWithoutWaitingForANameToResolve)
{
    const QString url = "http://plans.slow.test/plan.png";
    for (const Kind kind : {Kind::Export, Kind::Download}) {
        SCOPED_TRACE(nameOf(kind));
        openView();
        // The lookup of the round before is still held, so the wait below compares with this count
        // and not with zero.
        const int lookups = heldLookups();
        if (kind == Kind::Export) {
            QJsonObject args = exportArgs(target);
            args["url"] = url;
            editor.start("downloadOptimized", args);
        } else {
            chooseInFileDialog(target);
            editor.start("download", {{"url", url}, {"showDialog", true}, {"filename", "a.png"}});
        }
        // Goes on once the new transfer really is stuck in its lookup; a cancel before that would
        // prove nothing.
        ASSERT_TRUE(waitFor([&] { return heldLookups() > lookups; }));
        if (kind == Kind::Export) {
            EXPECT_EQ(callWithCallback("cancelDownloadTask", {})["result"], "canceled");
        }
        delete view;
        view = nullptr;
        // The lookup has not ended, though the view is gone, so its destructor cannot have waited
        // for it.
        EXPECT_EQ(endedLookups(), 0) << "a lookup was waited for";
        EXPECT_EQ(readFile(target), "old");
    }
    // The held lookups now end after their transfers have gone. That must do no harm, and a new
    // export must still work.
    releaseSlowNames();
    EXPECT_TRUE(waitFor([] { return heldLookups() == 0; }));
    openView();
    EXPECT_EQ(transfer(Kind::Export, server.url("/plan.png"))["result"], "ok");
}

// A byte now and then keeps a transfer from stalling, but not alive: below 1 KiB a second for a
// minute it fails, and the page may export again.
TEST_F(Transfers, GiveUpOnATrickle)
{
    constexpr std::chrono::seconds kMoreThanAMinute(90);
    openView();
    RawServer exported;
    RawServer downloaded;
    // Both transfers trickle side by side, so the test waits out the minute once and not twice.
    for (RawServer *raw : {&exported, &downloaded})
        raw->trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 500);
    QJsonObject args = exportArgs(target);
    args["url"] = exported.url("/plan.png");
    editor.start("downloadOptimized", args);
    // Another target than the export's, so that the two do not meet over one name.
    chooseInFileDialog(scratchPath("other.png"));
    editor.listen("saved");
    editor.start("download", {{"url", downloaded.url("/plan.png")},
                              {"showDialog", true},
                              {"filename", "other.png"},
                              {"callback", "saved"}});

    // The 90 seconds leave room beyond the 60 that the transfers themselves allow.
    ASSERT_TRUE(waitFor(
        [&] { return !editor.received("done").isEmpty() && !editor.received("saved").isEmpty(); },
        kMoreThanAMinute));
    EXPECT_EQ(editor.received("done")[0],
              failedBecause("network error: less than 1 KiB a second has arrived for 60 seconds"));
    const QJsonValue download = editor.received("saved")[0];
    EXPECT_EQ(download["result"], "failed");
    EXPECT_THAT(download["reason"].toString().toStdString(), testing::HasSubstr("less than"));
    expectOnlyTheOldFile();
    EXPECT_EQ(exportTo(target)["result"], "ok") << "another export may start";
}

// A power cut after the rename must not find the new name on an empty file.
TEST_F(Transfers, PutTheirFileOnTheDiskBeforeTheyNameIt)
{
    openView();
    const QString partialFile = target + ".fbltmp";
    const QString folder = QFileInfo(target).absolutePath();
    for (const Kind kind : {Kind::Export, Kind::Download}) {
        SCOPED_TRACE(nameOf(kind));
        const SyncTrace trace;
        EXPECT_EQ(transfer(kind, server.url("/plan.png"))["result"], "ok");
        const QStringList events = trace.events();
        // The rename splits the trace in two, and indexOf gives -1 if it is missing, which the
        // ASSERT turns into a failure that prints the trace.
        const int renamed = int(events.indexOf("rename " + partialFile + ' ' + target));
        ASSERT_GE(renamed, 0) << qPrintable(events.join('\n'));
        // Both halves are needed: the content must be on the disk before the file gets its name,
        // and the folder must be synced after, since the new name is an entry in the folder.
        EXPECT_TRUE(events.mid(0, renamed).contains("sync " + partialFile))
            << qPrintable(events.join('\n'));
        EXPECT_TRUE(events.mid(renamed).contains("sync " + folder))
            << qPrintable(events.join('\n'));
    }
}

TEST_F(Export, WithoutReplacingTakesTheNextNameWhenItsOwnWasTakenMeanwhile)
{
    openView();
    Gate rest;
    // Holds the reply after 1000 bytes, which leaves time to take the name away from the running
    // export.
    server.on("GET /plan.png", heldBy(rest, bytes(QByteArray(100'000, 'n')), 1000));
    editor.listen("done");
    QJsonObject args = exportArgs(target);
    args["replace"] = false;
    editor.start("downloadOptimized", args);
    ASSERT_TRUE(
        waitFor([this] { return QFileInfo::exists(scratchPath("my plan(1).png.fbltmp")); }));
    // The export chose number 1 when it started, as its partial file shows. Taking that name now
    // makes it move on to number 2 at the end.
    writeFile("my plan(1).png", "saved by the user meanwhile");
    rest.open();

    EXPECT_EQ(editor.waitForCallback("done"),
              (QJsonObject{{"result", "ok"}, {"path", scratchPath("my plan(2).png")}}));
    EXPECT_EQ(readFile(scratchPath("my plan(1).png")), "saved by the user meanwhile");
    EXPECT_EQ(readFile(scratchPath("my plan(2).png")).size(), 100'000);
    EXPECT_EQ(readFile(target), "old");
}

// Whatever bears a name holds it, be it no file at all, and the next number is free.
TEST_F(Export, WithoutReplacingPassesOverANameThatNoFileBears)
{
    openView();
    const QString name = scratchPath("held.png");
    const QString next = scratchPath("held(1).png");
    // None of these is an ordinary file. A check that follows links misses the link to nowhere,
    // and opening the pipe for writing could block until somebody reads from it.
    const struct
    {
        const char *holder;
        std::function<bool()> make;
    } holders[] = {
        {"a folder", [&] { return QDir().mkdir(name); }},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0; }},
        {"a link to nowhere", [&] { return QFile::link(scratchPath("nowhere"), name); }},
    };
    for (const auto &[holder, make] : holders) {
        SCOPED_TRACE(holder);
        ASSERT_TRUE(make());
        EXPECT_EQ(exportTo(name, false), (QJsonObject{{"result", "ok"}, {"path", next}}));
        // The export has just taken number 1, so the image gets number 2.
        EXPECT_EQ(editor.call("saveBase64Img", {{"imagepath", percentEncoded(name)},
                                                {"imagedata", "bmV3"},
                                                {"replace", false}})["path"],
                  scratchPath("held(2).png"));
        EXPECT_EQ(readFile(next), "new");
        EXPECT_EQ(filesBeside(name).filter(".fbltmp"), QStringList());
        for (const QString &path : {next, scratchPath("held(2).png")})
            QFile::remove(path);
        // QFile::remove takes away the pipe and the link but not a folder, for which rmdir
        // follows.
        QFile::remove(name) || QDir().rmdir(name);
    }
}

// A name may have 255 bytes, and the partial file beside it no more.
TEST_F(Export, SavesUnderTheLongestNameThatAFolderTakes)
{
    openEditor();
    // 251 letters and the four of ".png" make 255 bytes. Adding the seven of ".fbltmp" would give
    // 262, so the partial file needs a shorter name.
    const QString ascii = QString(251, 'a') + ".png";
    // 1 + 125 * 2 + 4 is 255 bytes again, in 130 characters. A name shortened by characters, or
    // cut inside one, would go wrong here.
    const QString wide = 'a' + QString(125, QChar(0xe9)) + ".png"; // Two bytes each, none cut.
    for (const QString &name : {ascii, wide}) {
        const QString path = scratchPath(name);
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        EXPECT_EQ(exportTo(path), (QJsonObject{{"result", "ok"}, {"path", path}}));
        EXPECT_EQ(readFile(path), "new");
        // Removed between the steps, because without replacing, the image would otherwise have to
        // take another name.
        QFile::remove(path);
        EXPECT_EQ(editor.call("saveBase64Img", {{"imagepath", percentEncoded(path)},
                                                {"imagedata", "bmV3"},
                                                {"replace", false}})["path"],
                  path);
        QFile::remove(path);

        chooseInFileDialog(path);
        EXPECT_EQ(callWithCallback("download", {{"url", server.url("/plan.png")},
                                                {"showDialog", true},
                                                {"filename", "plan.png"}}),
                  (QJsonObject{{"result", "ok"}, {"path", path}}));
        EXPECT_EQ(readFile(path), "new");
        const QStringList files = filesBeside(path);
        // Compared as sets, since the order of the list depends on the names. A shortened partial
        // file left behind would be a third entry.
        EXPECT_EQ(QSet<QString>(files.begin(), files.end()), (QSet<QString>{"my plan.png", name}));
        QFile::remove(path);
    }
}

TEST_F(Export, AnImageThatReplacesNothingIsNeverMovedOverAFile)
{
    openView();
    const QString placed = scratchPath("my plan(1).png");
    // Starts before the image is saved and records the file operations that the check at the end
    // looks for.
    const SyncTrace trace;
    KxWebViewJSContext image;
    image.parse({}, {},
                {{"imagepath", target},
                 {"imagedata", QString(QByteArray("new").toBase64())},
                 {"replace", false}});
    bridge->handleMethod("saveBase64Img", image, true);

    EXPECT_EQ(image.result()["path"].asString(), placed.toStdString());
    EXPECT_EQ(readFile(placed), "new");
    EXPECT_EQ(readFile(target), "old");
    // Between the choice of the free name and the move, another program may have taken it: the
    // file comes to its name by a move or a link that replaces nothing.
    const QStringList events = trace.events();
    const QString partialFile = placed + ".fbltmp";
    // An ordinary rename is traced as "rename", as the test of the disk order shows, so it
    // satisfies neither half.
    EXPECT_TRUE(events.contains("move " + partialFile + ' ' + placed)
                || events.contains("link " + partialFile + ' ' + placed))
        << qPrintable(events.join('\n'));
}

TEST_F(Export, KeepsThePermissionsOfTheFileThatItReplacesAndWritesThroughALink)
{
    openView();
    // Read and write for the owner alone, which is narrower than what a new file usually gets, so
    // lost permissions would show.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(exportTo(target)["result"], "ok");
    EXPECT_EQ(readFile(target), "new");
    // The mask drops Qt's separate bits for the owner and keeps those for user, group and others.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x0fff, QFile::ReadUser | QFile::WriteUser);

    const QString linked = writeFile("elsewhere/plan.png", "linked");
    const QString link = scratchPath("link.png");
    ASSERT_TRUE(QFile::link(linked, link));
    // The answer names the link that was asked for, while the new content goes to the file behind
    // it.
    EXPECT_EQ(exportTo(link), (QJsonObject{{"result", "ok"}, {"path", link}}));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(linked), "new");
    // Checks the folder of the linked file, in case the partial file was made there.
    EXPECT_EQ(filesBeside(linked), QStringList{"plan.png"});
}

TEST_F(Export, GivesUpWhenNothingHasArrivedForAMinute)
{
    constexpr std::chrono::seconds kMoreThanAMinute(75);
    openView();
    stallTheServer();
    editor.listen("done");
    editor.start("downloadOptimized", exportArgs(target));
    // The first part has arrived, so what runs out is the time since the last byte and not the
    // time to connect.
    ASSERT_TRUE(waitForPartialFile());

    QJsonArray answers;
    // The assignment inside the condition keeps the answers that ended the wait for the check
    // below.
    ASSERT_TRUE(
        waitFor([&] { return !(answers = editor.received("done")).isEmpty(); }, kMoreThanAMinute));
    EXPECT_EQ(answers[0], failedBecause("network error: nothing has arrived for 60 seconds"));
    expectOnlyTheOldFile();
    serveEverything();
    EXPECT_EQ(exportTo(target)["result"], "ok") << "another export may start";
}

TEST_F(Export, GoesToTheDesktopOfAProfileThatHasNone)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Stops the test unless the desktop lies under HOME, because the next line deletes it with its
    // contents.
    ASSERT_TRUE(desktop.startsWith(qEnvironmentVariable("HOME") + '/')) << qPrintable(desktop);
    QDir(desktop).removeRecursively();
    openView();
    const QString path = desktop + "/plan.png";

    // Unlike other missing folders, which make an export fail, a missing desktop must be created.
    EXPECT_EQ(exportTo(path), (QJsonObject{{"result", "ok"}, {"path", path}}));
    EXPECT_EQ(readFile(path), "new");
}
