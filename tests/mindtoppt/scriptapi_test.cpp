/*
 * Calls the functions that the native dialog offers to its page's script and checks the answers,
 * the events sent back and the files on disk. The usual path is selectSaveFilePath, which
 * remembers a target, then openTemplate, which answers with a task, downloads into a folder of its
 * own and copies the result over the target. Success brings downloadSuccess, openTemplateStatus
 * and one signal to open the file; failure brings downloadError and leaves the target as it was.
 * The fixture opens the page and installs the event handlers before each test.
 */
#include "tests/mindtoppt/nativedialogtest.h"

#include "core/services/filereplacement.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kloginservice.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <zeb/dirs.h>
#include <zeb/product.h>
#include <zeb/profile.h>

#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>

namespace {

// A little over 1 MiB (1048578 bytes), beginning like the zip archive that a pptx file is.
const QByteArray kPresentation = "PK" + QByteArray(1 << 20, 'p');

class ConverterScript : public NativeDialogTest
{
protected:
    ConverterScript()
    {
        server.on("GET /files/*", bytes(kPresentation));
        // The page must be open first, because the handlers live in its window and are lost when
        // another page replaces it.
        open();
        // One list for all events, because their order matters.
        page.evaluate(R"(
            window.events = [];
            for (const name of ["downloadSuccess", "downloadError", "openTemplateStatus"])
                window[name] = event => events.push({name, ...event.data});
        )");
        // Kept out of the list, since an unknown number of progress calls would shift the indexes
        // of the other events.
        page.listen("downloadProgress");
    }

    /// The "errorCode" of the answer.
    QJsonValue saveAs(const QString &path)
    {
        // The user's choice is arranged first, because the call below has its answer only after
        // the file dialog is done.
        chooseInFileDialog(path);
        return page.call("selectSaveFilePath", {{"name", "plan"}})["data"]["errorCode"];
    }

    QJsonValue startDownload(const QString &url)
    {
        // Drops the events of earlier downloads, so that event(0) belongs to this one.
        page.evaluate("events.length = 0");
        return page.call("openTemplate", {{"url", url}})["data"];
    }

    QJsonValue event(int index = 0)
    {
        EXPECT_TRUE(page.waitUntil(QString("events.length > %1").arg(index)));
        return page.evaluate(QString("events[%1]").arg(index));
    }

    QJsonValue outcomeOf(const QString &url)
    {
        startDownload(url);
        return event();
    }

    /// Starts a download, and returns when the server has begun to hold it back.
    void startHeldDownload(const Gate &gate, const QString &path = "/held/deck.pptx",
                           const QByteArray &content = kPresentation)
    {
        server.on("GET " + path, heldBy(gate, bytes(content), content.size() / 2));
        // The same path may have been requested before, so the wait is for a rise in the count and
        // not for a first request.
        const int earlier = server.requests("GET " + path).size();
        startDownload(server.url(path));
        ASSERT_TRUE(waitFor([&] { return server.requests("GET " + path).size() > earlier; }));
    }

    static QStringList downloads()
    {
        QStringList files;
        // Hidden files count too, so that partial or temporary downloads with a dotted name do not
        // go unseen.
        for (QDirIterator it(zeb::dirs::downloadTemplates(), QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            files << QDir(zeb::dirs::downloadTemplates()).relativeFilePath(it.next());
        return files;
    }

    // Set before the constructor's body runs. The old content shows later whether the file was
    // touched.
    const QString target = writeFile("out/plan.pptx", "old");
};

TEST_F(ConverterScript, NamesTheMindMapOnlyWhileTheUserIsSignedIn)
{
    setProfileValue("account.ini", "account/userid", "1001");
    EXPECT_EQ(page.call("getMindConvertPptInfo"), parsed(R"({
        "callstatus": "ok", "result": "ok", "message": "success",
        "data": {"encryted_session": "the-session", "file_id": "7", "group_id": "5",
                 "parent_id": "3", "user_id": "1001"}})"));

    // The mark is set before the change, so that the page that follows can be told from this one.
    page.markPage();
    setProfileValue("account.ini", "account/loggedin", false);
    ASSERT_TRUE(page.waitForAnotherPage()); // The page comes again for nobody.
    EXPECT_EQ(page.call("getMindConvertPptInfo"), parsed(R"({
        "callstatus": "error", "result": "error", "message": "user logout.", "data": {}})"));

    delete app->loginService();
    EXPECT_EQ(page.call("getMindConvertPptInfo")["data"]["user_id"], "");
}

TEST_F(ConverterScript, GivesTheNextUserNoSessionOfThePreviousOne)
{
    page.markPage();
    setProfileValue("account.ini", "account/userid", "2002");
    emit app->getAccountSDK()->currentAccountChanged();
    ASSERT_TRUE(page.waitForAnotherPage());
    const QJsonValue identity = page.call("getMindConvertPptInfo")["data"];
    EXPECT_EQ(identity["user_id"], "2002");
    // The session passed to the dialog belongs to the user before, so the new one gets an empty
    // string.
    EXPECT_EQ(identity["encryted_session"], "");
}

TEST_F(ConverterScript, ReplacesTheChosenFileAndHasItOpenedOnce)
{
    const QString backup = writeFile("out/plan.pptx.bak", "backup");
    EXPECT_EQ(saveAs(target), "0");
    EXPECT_EQ(readFile(target), "old");

    // Cancelling keeps the earlier choice.
    QString proposal;
    whenShown<QFileDialog>([&](QFileDialog &chooser) {
        proposal = chooser.findChild<QLineEdit *>("fileNameEdit")->text();
        chooser.reject();
    });
    // A cancelled choice is still a successful call: result stays ok, while message and errorCode
    // tell that nothing was chosen.
    const QJsonValue cancelled = page.call("selectSaveFilePath", {{"name", "plan"}});
    EXPECT_EQ(cancelled["result"], "ok");
    EXPECT_EQ(cancelled["message"], "error");
    EXPECT_EQ(cancelled["data"]["errorCode"], "1");
    EXPECT_EQ(proposal, "Map_plan");

    // The name ends where the query begins, giving a1.v2.pptx, and the id is the part before its
    // first dot, a1.
    const QJsonValue task = startDownload(server.url("/files/a1.v2.pptx?ticket=t"));
    EXPECT_EQ(task["fileUuid"], "a1");
    EXPECT_EQ(event(0), QJsonObject({{"name", "downloadSuccess"},
                                     {"taskId", task["taskId"]},
                                     {"savedPath", target}}));
    EXPECT_EQ(event(1), parsed(R"({"name": "openTemplateStatus", "status": "ok"})"));
    EXPECT_EQ(opened, QStringList{target});
    EXPECT_EQ(page.evaluate("downloadProgress.calls.pop()")["data"]["progress"], 1);
    EXPECT_EQ(readFile(target), kPresentation);
    EXPECT_EQ(readFile(backup), "backup");
    EXPECT_EQ(filesBeside(target), QStringList({"plan.pptx", "plan.pptx.bak"}));
    EXPECT_EQ(downloads(), QStringList{"MindConvertToPpt/a1.v2.pptx"});
}

TEST_F(ConverterScript, AsksOnceAtATimeInTheFolderWhereMindMapsAreExported)
{
    const QString exports = QFileInfo(writeFile("exports/mind/earlier.png", "")).path();
    QSettings(zeb::organization(), zeb::productName())
        .setValue("6.0/plugins/kvireosketchery/mind", exports);
    QString folder;
    whenShown<QFileDialog>([&](QFileDialog &chooser) {
        folder = chooser.directory().absolutePath();
        chooser.reject();
    });
    EXPECT_EQ(page.call("selectSaveFilePath", {{"name", "plan"}})["data"]["errorCode"], "1");
    EXPECT_EQ(folder, exports);

    // The user answers the first dialog only when the page has had every other answer.
    constexpr int kCalls = 2000;
    // The first dialog stays open until flood releases it; the calls made meanwhile are refused,
    // 1999 of 2000.
    DialogCanceller user(DialogCanceller::HoldsTheFirst);
    ASSERT_TRUE(
        page.flood("selectSaveFilePath", {{"name", "plan"}}, kCalls, [&user] { user.release(); }));
    EXPECT_EQ(user.mostOpenAtOnce(), 1);
    EXPECT_EQ(user.shown(), 1);
    EXPECT_EQ(page.evaluate("refused"), kCalls - 1);
}

TEST_F(ConverterScript, GivesABareNameTheExtension)
{
    saveAs(scratchPath("out/bare"));
    EXPECT_EQ(outcomeOf(server.url("/files/deck.pptx"))["savedPath"], scratchPath("out/bare.pptx"));
}

TEST_F(ConverterScript, RefusesAFileThatIsInUse)
{
    // Nobody can write to a program that is running, not even root.
    ASSERT_TRUE(replaceFileByCopying("/bin/cat", target));
    // The copy must be executable to be started. With no arguments cat waits for input and so
    // keeps its file busy until the channel is closed.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess holder;
    holder.start(target, QStringList());
    ASSERT_TRUE(holder.waitForStarted());
    EXPECT_EQ(saveAs(target), "2");
    holder.closeWriteChannel();
    holder.waitForFinished();

    // The program has ended, so the failure now comes from the refused choice, which must not have
    // been remembered.
    EXPECT_EQ(outcomeOf(server.url("/files/deck.pptx"))["errorCode"], "-7");
    EXPECT_EQ(readFile(target), readFile("/bin/cat"));
    EXPECT_EQ(filesBeside(target), QStringList{"plan.pptx"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConverterScript, ReportsACopyThatFails)
{
    saveAs(target);
    const QString moved = scratchPath("elsewhere");
    // The folder vanishes between the choice and the copy, so the download succeeds and just the
    // last step fails.
    ASSERT_TRUE(QDir().rename(scratchPath("out"), moved));

    // QString::arg would read %25 as a place marker, so a message built from this name by chained
    // calls could come out garbled; the log must keep it as it is.
    const QJsonValue outcome = outcomeOf(server.url("/files/deck%251.pptx"));
    EXPECT_EQ(outcome["name"], "downloadError");
    EXPECT_EQ(outcome["errorCode"], "-7");
    EXPECT_EQ(outcome["httpStatusCode"], "0");
    EXPECT_TRUE(logText().contains("/deck%251.pptx to " + target));
    EXPECT_EQ(monitorRecords().value(0)["category"], "function_error");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConverterScript, KeepsTheOldFileWhateverHappensToTheDownload)
{
    server.on("GET /500.pptx", json("{}", 500));
    server.on("GET /empty.pptx", bytes({}));
    server.on("GET /cut.pptx", cutOffAfter(1000));
    server.on("GET /loop.pptx", redirectTo(server.url("/loop.pptx")));
    saveAs(target);

    // The private file holds a complete presentation, so it is turned down for its scheme and not
    // for its content.
    for (const QString &url :
         {ScriptedServer::refusingUrl() + "/deck.pptx", server.url("/500.pptx"),
          server.url("/empty.pptx"), server.url("/cut.pptx"), server.url("/loop.pptx"),
          "file://" + writeFile("private.pptx", kPresentation), QString("no address")}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(outcomeOf(url)["name"], "downloadError");
        EXPECT_EQ(readFile(target), "old");
    }
    EXPECT_EQ(outcomeOf(server.url("/500.pptx"))["httpStatusCode"], "500");
    EXPECT_TRUE(logText().contains("network_error,url:" + server.url("/500.pptx") + ",msg:"));
    EXPECT_EQ(filesBeside(target), QStringList{"plan.pptx"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConverterScript, KeepsTheTicketOfAFailedTemplateOutOfEveryLog)
{
    server.on("GET /templates/*", json(R"({"result": "expired"})", 403));
    saveAs(target);

    // Parameter names stay in the log while their values go: ticket=t1ck3t&size=wide becomes
    // ticket=&size=.
    const QString url = server.url("/templates/deck.pptx?ticket=t1ck3t&size=wide");
    EXPECT_EQ(outcomeOf(url)["name"], "downloadError");
    ASSERT_EQ(monitorRecords().size(), 1);
    const QString logged = server.url("/templates/deck.pptx?ticket=&size=");
    EXPECT_THAT(monitorRecords()[0]["message"].toString().toStdString(),
                testing::StartsWith(("url:" + logged + ",msg:").toStdString()));
    EXPECT_TRUE(logText().contains("network_error,url:" + logged + ",msg:"));
    // The values could end up in a log other than the one checked above, so the whole folder is
    // searched.
    for (const QFileInfo &log : QDir(zeb::profile::path("logs")).entryInfoList(QDir::Files)) {
        EXPECT_FALSE(readFile(log.filePath()).contains("t1ck3t")) << qPrintable(log.fileName());
        EXPECT_FALSE(readFile(log.filePath()).contains("wide")) << qPrintable(log.fileName());
    }
}

TEST_F(ConverterScript, DownloadsOnlyIntoItsOwnFolder)
{
    server.on("GET *", bytes(kPresentation));
    saveAs(target);
    // Some endings leave no usable file name, and others climb out once decoded: ..%2F..%2Fout is
    // ../../out.
    for (const char *ending : {"..", ".", "", "..%2F..%2Fout", "..\\..\\out", "a?b=/../../out"}) {
        SCOPED_TRACE(ending);
        EXPECT_EQ(outcomeOf(server.url("/files/x/") + ending)["name"], "downloadSuccess");
        // Waits for the last event too, or it could land in the next round's emptied list.
        event(1);
    }
    for (const QString &file : downloads())
        EXPECT_EQ(QFileInfo(file).path(), "MindConvertToPpt");
    EXPECT_FALSE(filesBeside(zeb::dirs::downloadTemplates()).contains("out"));
}

TEST_F(ConverterScript, PutsOnlyTheLatestChoiceInTheFile)
{
    saveAs(target);
    Gate earlier;
    startHeldDownload(earlier);
    Gate latest;
    // Both addresses end in deck.pptx, so the two compete for one name; the different content
    // tells whose bytes arrived.
    startHeldDownload(latest, "/other/deck.pptx", QByteArray(1000, 'o'));
    // The earlier download of the same name is gone with its bytes.
    EXPECT_EQ(downloads().size(), 1);

    latest.open();
    EXPECT_EQ(event(0)["name"], "downloadSuccess");
    EXPECT_EQ(event(1)["name"], "openTemplateStatus");
    // The older reply is let go last, when it could overwrite the newer result.
    earlier.open();
    EXPECT_EQ(readFile(target), QByteArray(1000, 'o'));
    EXPECT_EQ(opened, QStringList{target});
}

TEST_F(ConverterScript, DropsADownloadThatIsCancelledOrWhoseDialogCloses)
{
    saveAs(target);
    Gate gate;
    startHeldDownload(gate);
    EXPECT_EQ(downloads().size(), 1);
    // The partial file must be gone by the time the call returns.
    EXPECT_TRUE(page.call("cancelDownload").isNull());
    EXPECT_TRUE(downloads().isEmpty());
    gate.open();
    EXPECT_EQ(outcomeOf(server.url("/files/next.pptx"))["name"], "downloadSuccess");
    EXPECT_EQ(readFile(target), kPresentation);
    EXPECT_EQ(opened, QStringList{target});

    Gate closing;
    startHeldDownload(closing, "/held/earlier.pptx");
    startHeldDownload(closing, "/held/latest.pptx");
    // Both downloads are still held, so the close has to drop them; the file left over is
    // next.pptx from the finished download.
    page.start("closeDialog");
    ASSERT_TRUE(waitUntilClosed());
    closing.open();
    EXPECT_EQ(downloads(), QStringList{"MindConvertToPpt/next.pptx"});
    EXPECT_EQ(opened, QStringList{target});
}

TEST_F(ConverterScript, SurvivesItsDialogClosingWhileTheUserChoosesAFile)
{
    // Deletes the dialog while the file dialog is open and selectSaveFilePath is still running.
    // The call must not touch the dialog afterwards.
    whenShown<QFileDialog>([this](QFileDialog &) { delete dialog; });
    page.start("selectSaveFilePath");
    EXPECT_TRUE(waitUntilClosed());
    EXPECT_EQ(shown<QFileDialog>(), nullptr);
}

TEST_F(ConverterScript, OpensAddressesInTheShell)
{
    EXPECT_EQ(page.call("navigateOnNewWindow")["message"], "no url.");
    EXPECT_EQ(page.call("navigateOnNewWindow", {{"url", server.url("/help")}})["result"], "ok");
    ASSERT_EQ(shellCalls("addBrowserPage").size(), 1);
    EXPECT_EQ(shellCalls("addBrowserPage")[0]["url"], server.url("/help"));
}

TEST_F(ConverterScript, WithstandsHostileArguments)
{
    saveAs(target);
    EXPECT_EQ(page.call("openTemplate")["message"], "input json error. no url.");
    EXPECT_TRUE(logText().contains("function_error,openTemplate url is empty"));

    QJsonArray values = parsed(R"json([null, true, -1e300, [], ["a"], {"a": {}}, "%1%2", "a\u0000b",
        "../../..", "http://", "http://a\r\nb/", "javascript:alert(1)", "file:///etc/passwd"])json")
                            .toArray();
    values << QString(1 << 20, 'x');
    for (const QJsonValue &value : values) {
        // One value serves as address and as file name, so it reaches whichever of the two a
        // method reads.
        const QJsonObject args{{"url", value}, {"name", value}};
        chooseInFileDialog({});
        for (const char *method :
             {"selectSaveFilePath", "openTemplate", "getMindConvertPptInfo", "dragDialog",
              "webLoadFinish", "querySupportInterface", "navigateOnNewWindow"})
            EXPECT_TRUE(page.call(method, args)["callstatus"].isString());
        // Called apart from the loop, as its answer is null and has no callstatus. It also ends a
        // download that openTemplate may have begun.
        page.call("cancelDownload", args);
    }

    // The page cannot reach the slots and signals that are not meant for it.
    for (const char *name : {"onTemplateDownloadSuccess", "sigOpenOfficeFile", "deleteLater"})
        EXPECT_EQ(page.call(name), PageDriver::kRejected) << name;

    EXPECT_EQ(readFile(target), "old");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(desktopOpened().isEmpty());
    EXPECT_TRUE(shellCalls("addBrowserPage").isEmpty());
    // The session was handed to the page in this test, yet must not show up in the log.
    EXPECT_FALSE(logText().contains("the-session"));
}

} // namespace
