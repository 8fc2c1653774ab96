// The profile, the plug-in configuration, the download library and other services of the platform.

#include "tests/support/filesizelimit.h"
#include "tests/support/suitetest.h"

#include <appcasebox/sremonitor.h>
#include <kbase/xcom.h>
#include <kdownload/kdownloadtask.h>
#include <tsulite/app/kcefviewmanager.h>
#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kfabelresnetworksdk.h>
#include <tsulite/app/kxloggerlite.h>
#include <zeb/pluginconfig.h>
#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QDir>
#include <QJsonDocument>
#include <QLibrary>
#include <QNetworkReply>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Profile = SuiteTest;

TEST_F(Profile, IsPrivateAndKeepsItsSecrets)
{
    // %a prints the permissions in octal: the directory is open to its owner alone, and so is the
    // file with the secrets.
    EXPECT_EQ(
        toolOutput("stat", {"-c", "%a", zeb::profile::path(), zeb::profile::path("secrets.ini")}),
        "700\n600\n");
    // The key is stored as base64 of its DER form. openssl reads the bytes from standard input and
    // names the length only if it can parse them.
    const QByteArray key = QByteArray::fromBase64(zeb::secret("storeRsaPublicKey").toLatin1());
    EXPECT_TRUE(toolOutput("openssl", {"pkey", "-pubin", "-inform", "DER", "-text"}, key)
                    .contains("2048 bit"));

    const QString secret = zeb::secret("appSecret");
    EXPECT_EQ(secret.size(), 64);
    // Opening the same profile again must find the secret and not make a new one, or whatever
    // relies on the old one would stop working.
    ASSERT_TRUE(zeb::profile::open(zeb::profile::path()));
    EXPECT_EQ(zeb::secret("appSecret"), secret);
}

TEST_F(Profile, AMessageCannotForgeALogLine)
{
    KxLoggerLite::writeInfo("page", "one\n[Error] two");
    // The single line break is the one that ends the record, so the one inside the message did not
    // start a second line.
    EXPECT_EQ(logText().count('\n'), 1);
}

TEST_F(Profile, KeepsALogWithinItsBoundHoweverMuchIsWritten)
{
    constexpr qint64 kPart = 8 * 1024 * 1024;
    const QString text(60 * 1024, 'x');
    // Each line is a little over 61,440 bytes, so 700 of them exceed the 32 MiB of four parts and
    // the oldest lines must go.
    for (int line = 0; line < 700; ++line) // About 41 MiB.
        KxLoggerLite::writeInfo("page", QString("%1 %2").arg(line).arg(text));

    // The current part and three older ones, each nearly full.
    const QStringList parts = QDir(zeb::profile::path("logs")).entryList({"vireo.log*"});
    EXPECT_EQ(parts, (QStringList{"vireo.log", "vireo.log.1", "vireo.log.2", "vireo.log.3"}));
    for (const QString &older : parts.mid(1)) {
        const qint64 size = QFileInfo(zeb::profile::path("logs/" + older)).size();
        EXPECT_LE(size, kPart);
        // A part is closed when the next line does not fit, so it falls short by less than one
        // line. Twice the text leaves room for the number and for what the logger puts in front.
        EXPECT_GT(size, kPart - 2 * text.size());
    }
    // The newest line, number 699, must be in the current part, and an older part must end with a
    // whole line.
    EXPECT_TRUE(logText().trimmed().split('\n').constLast().contains("[page] 699 xxx"));
    EXPECT_TRUE(readFile(zeb::profile::path("logs/vireo.log.1")).endsWith("xx\n"));
}

/// The lines of a file, without the empty one after the last.
QList<QByteArray> linesOf(const QString &path)
{
    QList<QByteArray> lines = readFile(path).split('\n');
    // split returns at least one element even for an empty file, so constLast is valid here. Only
    // the last element is dropped; an empty line in the middle stays and fails the checks of the
    // callers.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

TEST_F(Profile, CutsEveryRecordToOneLineOfJsonAndKeepsTheEarlierOnes)
{
    constexpr int kLongestLine = 64 * 1024;
    // Written first and looked for at the end: the huge records after it must not push it out of
    // the log.
    zeb::profile::recordShellCall("before", {{"page", "first"}});
    const QString hugePath = "https://h/" + QString(16 * 1024 * 1024, 'p');
    QHash<QString, QString> manyParams;
    for (int i = 0; i < 20000; ++i)
        manyParams.insert(QString("param%1").arg(i), "value");
    const QString monitorLibrary = QDir(kpluginconfig::getPluginPath("appcasebox", {}))
                                       .filePath(zeb::getLibFileName("appcasebox"));
    // The function is found by name in the installed library, as the test does not link to it.
    const auto post = reinterpret_cast<SREMonitorPostFunction>(
        QLibrary::resolve(monitorLibrary, "SREMonitorPost"));
    ASSERT_TRUE(post);

    struct Case
    {
        const char *shape;
        const char *log;
        std::function<void()> write;
    };
    // Each case exceeds the line limit in another way. The checks after a write read the whole
    // log, so the lines of earlier cases are tested again.
    const Case cases[] = {
        {"an address of 4 MiB", "shell.jsonl",
         [&] {
             zeb::profile::recordShellCall("addBrowserPage",
                                           {{"url", hugePath.left(4 << 20)}, {"name", "short"}});
         }},
        {"an address of 16 MiB, four times", "shell.jsonl",
         [&] {
             // Uncut, these four would be 64 MiB, twice what the four parts of a log hold.
             for (int i = 0; i < 4; ++i)
                 zeb::profile::recordShellCall("addBrowserPage",
                                               {{"url", hugePath}, {"name", "short"}});
         }},
        {"texts that JSON writes six times as long, in a list", "shell.jsonl",
         [] {
             // JSON writes U+0001 as six characters, so 30,000 of them take 180,000 bytes, and the
             // backslashes double to 60,000. Measuring the text before it is encoded would let the
             // line grow past 65,536.
             zeb::profile::recordShellCall(
                 "runApp",
                 {{"name", "short"},
                  {"args", QVariantList{QString(30000, QChar(1)), QString(30000, '\\')}}});
         }},
        {"characters of four bytes", "shell.jsonl",
         [] {
             // The character takes two units in a QString and four bytes in UTF-8, 160,000 bytes
             // in all. A cut can fall between the two units or inside the four bytes.
             zeb::profile::recordShellCall(
                 "runApp",
                 {{"name", "short"}, {"text", QString::fromUtf8("\U0001F600").repeated(40000)}});
         }},
        {"an event with 20000 parameters", "events.jsonl",
         [&] { KDcInfoC(nullptr).postGeneralEvent("many", manyParams, 0, 0, 1, true); }},
        {"a monitor record with a long message", "monitor.jsonl",
         [&] {
             const SREMonitorRecord record{"module", "category", QString(1 << 20, '"')};
             post(&record);
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.shape);
        test.write();
        const QList<QByteArray> lines = linesOf(zeb::profile::path("logs/") + test.log);
        ASSERT_FALSE(lines.isEmpty());
        for (const QByteArray &line : lines) {
            EXPECT_LE(line.size(), kLongestLine);
            QJsonParseError error{};
            // A line cut after it was encoded would lose its closing quote or brace and fail here.
            EXPECT_TRUE(QJsonDocument::fromJson(line, &error).isObject())
                << error.errorString().toStdString();
        }
        // The cut of a long value leaves the short ones whole.
        const QJsonObject last = object(lines.constLast());
        if (test.log == QString("shell.jsonl")) {
            EXPECT_EQ(last["args"]["name"], "short");
        } else if (test.log == QString("monitor.jsonl")) {
            EXPECT_EQ(last["category"], "category");
        } else {
            EXPECT_GT(last["params"].toObject().size(), 1000);
        }
    }
    EXPECT_EQ(shellCalls("before").size(), 1);
    // One record from the first case and four from the second.
    EXPECT_EQ(shellCalls("addBrowserPage").size(), 5);
    // Since the cut comes before the record is written, no log has grown enough to be rotated.
    EXPECT_EQ(QDir(zeb::profile::path("logs")).entryList({"*.1"}), QStringList());
}

TEST_F(Profile, WithholdsWhatTheCutOfARecordLeavesOfASecret)
{
    const QString cookie = accountCookie().section('=', 1);
    ASSERT_EQ(cookie.size(), 32);
    // Whatever the record's other members take, one of these cuts falls at each character of it.
    for (int padding = 64 * 1024 - 120; padding < 64 * 1024; ++padding)
        zeb::profile::recordShellCall("openUrl",
                                      {{"text", QString(padding, '-') + cookie + "----"}});

    const QList<QJsonObject> calls = shellCalls("openUrl");
    ASSERT_EQ(calls.size(), 120);
    int whole = 0;
    for (const QJsonObject &call : calls) {
        const QString text = call["text"].toString();
        // Adds 1 for a record that was short enough to keep the whole text, with the cookie
        // replaced.
        whole += text.endsWith("(withheld)----");
        const QString unwithheld = QString(text).remove("(withheld)");
        // Once the marker is removed, only dashes may be left. A single remaining character of the
        // cookie, or a marker cut in half, makes the two numbers differ.
        EXPECT_EQ(unwithheld.count('-'), unwithheld.size()) << text.right(40).toStdString();
    }
    // Makes sure that the loop has also seen the marker, and not just texts that were cut before
    // the cookie.
    EXPECT_GT(whole, 0);
}

/// What the process writes to its standard error while it lives.
class StandardError
{
public:
    // m_saved is initialised before this body runs and so still refers to the original stream. The
    // flush sends what is buffered there before the switch.
    explicit StandardError(const QString &path)
        : m_path(path)
    {
        std::fflush(stderr);
        const int file = ::open(QFile::encodeName(path), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        // Descriptor 2 now keeps the file open, so the first descriptor is not needed any more.
        close(file);
    }
    // Flushes into the file first and then puts the original stream back, so that later messages
    // do not end up in the file.
    ~StandardError()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    // A copy would restore and close the saved descriptor a second time.
    StandardError(const StandardError &) = delete;
    StandardError &operator=(const StandardError &) = delete;

    QString text() const { return QString::fromUtf8(readFile(m_path)); }

private:
    const QString m_path;
    const int m_saved = dup(STDERR_FILENO);
};

TEST_F(Profile, KeepsWholeLinesWhenALogCannotBeWrittenAndSaysSoOnce)
{
    const StandardError errors(scratchPath("stderr"));
    const QString log = zeb::profile::path("logs/vireo.log");
    // Long enough that what is said on the standard error fits under the limit too.
    zeb::profile::appendLog("vireo.log", QByteArray(4096, 'b'));
    const QByteArray before = readFile(log);
    {
        // Holds only within this block, because the appends after it have to succeed. The ten
        // bytes let a write begin and then fail.
        const FileSizeLimit full(QFileInfo(log).size() + 10); // Room for part of a line.
        for (int i = 0; i < 3; ++i)
            zeb::profile::appendLog("vireo.log", "a line longer than the room that is left");
    }
    // The part of the line that did fit must have been taken back; otherwise the next record would
    // continue it.
    EXPECT_EQ(readFile(log), before);
    // Three failed writes in a row are reported once.
    EXPECT_EQ(errors.text().count("cannot write " + log), 1) << errors.text().toStdString();

    // Leaves a line without its end, as a process that died while writing would. The next append
    // must close it first, so that "after" gets a line of its own.
    QFile half(log);
    ASSERT_TRUE(half.open(QIODevice::Append) && half.write("half, from a writer that ended") > 0);
    half.close();
    zeb::profile::appendLog("vireo.log", "after");
    EXPECT_EQ(readFile(log), before + "half, from a writer that ended\nafter\n");

    // A link in the logs is neither followed nor rotated, however large what it points to.
    const QString small = writeFile("small", "mine\n");
    // 8 MiB is the size of a full part, so code that measured the target of the link would want to
    // rotate it.
    const QString large = writeFile("large", QByteArray(8 << 20, 'x'));
    for (const auto &[name, target] : {std::pair{"vireo.log", small}, {"events.jsonl", large}}) {
        SCOPED_TRACE(name);
        const QString link = zeb::profile::path("logs/") + name;
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        // For vireo.log this is already 1 from the full file above. The append that worked in
        // between ends that silence, so the link must bring it to 2; for events.jsonl it goes from
        // 0 to 1.
        const int said = int(errors.text().count("cannot write " + link));
        for (int i = 0; i < 3; ++i)
            zeb::profile::appendLog(name, "through the link");
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_FALSE(QFileInfo::exists(link + ".1"));
        // Once again for a log that has worked since.
        EXPECT_EQ(errors.text().count("cannot write " + link), said + 1);
    }
    // Neither target has received a line.
    EXPECT_EQ(readFile(small), "mine\n");
    EXPECT_EQ(QFileInfo(large).size(), 8 << 20);
}

TEST_F(Profile, KeepsEveryLineOfTwoWritersAndRotatesOnlyFullParts)
{
    // 30 MiB in all, a little less than the four parts of a log can keep.
    constexpr int kLines = 300;
    constexpr int kLength = 50 * 1024;
    constexpr qint64 kPart = 8 * 1024 * 1024;
    // Real processes and not threads, so the lines can only be kept whole by something that works
    // between processes. Both are started before either is waited for.
    QProcess writers[2];
    for (int writer = 0; writer < 2; ++writer)
        writers[writer].start(LOG_WRITER,
                              {zeb::profile::path(), "shell.jsonl", QString::number(writer),
                               QString::number(kLines), QString::number(kLength)});
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(120'000));
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }

    const QStringList parts = QDir(zeb::profile::path("logs")).entryList({"shell.jsonl*"});
    EXPECT_EQ(parts,
              (QStringList{"shell.jsonl", "shell.jsonl.1", "shell.jsonl.2", "shell.jsonl.3"}));
    QSet<QByteArray> seen;
    for (const QString &part : parts) {
        SCOPED_TRACE(part.toStdString());
        const QString path = zeb::profile::path("logs/" + part);
        EXPECT_LE(QFileInfo(path).size(), kPart);
        if (part != "shell.jsonl") {
            // A line with its line break takes 51,201 bytes, so 163 of them fill a part with
            // 8,345,763 and one more would exceed 8,388,608. A part rotated earlier, say by both
            // writers in turn, would be smaller than this bound.
            EXPECT_GT(QFileInfo(path).size(), kPart - kLength - 1);
        }
        for (const QByteArray &line : linesOf(path)) {
            EXPECT_EQ(line.size(), kLength);
            EXPECT_TRUE(line.endsWith('x'));
            // The key is the writer and the number of the line. The writer has one digit, so the
            // search from position 2 finds the space after the number: "0 17 xxx" gives "0 17".
            seen.insert(line.left(line.indexOf(' ', 2)));
        }
    }
    // 600 different keys mean that no line of either writer was lost.
    EXPECT_EQ(seen.size(), 2 * kLines);
}

TEST_F(Profile, PluginsAreInstalledOnDemandAndOnlyByPlainNames)
{
    const QString name = "kwebmindconvertppt";
    EXPECT_TRUE(kpluginconfig::isPluginConfiged(name, {}));
    // Configured but not yet installed: the plug-in is known while its path is still empty.
    EXPECT_EQ(kpluginconfig::getPluginPath(name, {}), "");
    EXPECT_TRUE(kpluginconfig::installPlugin(name));
    EXPECT_TRUE(QFile::exists(kpluginconfig::getPluginPath(name, {}) + "/entry.html"));
    // The installation leaves nothing of its own beside the plug-in's directory.
    EXPECT_EQ(filesBeside(kpluginconfig::getPluginPath(name, {})), QStringList{name});

    removePlugin(name);
    // After its removal even the name that worked above is refused. The empty name and those with
    // ".." would lead to the plug-in directory itself or out of it.
    for (const QString &absent : QStringList{name, "", "..", "../addons/knetwork", "unknown"})
        EXPECT_FALSE(kpluginconfig::installPlugin(absent)) << qPrintable(absent);
}

class Download : public SuiteTest
{
protected:
    /// The error code, or 0. `data` receives what the task kept of the body.
    static int run(const QString &url, const QString &savePath,
                   const QMap<QString, QString> &headers = {}, QByteArray *data = nullptr)
    {
        KDownloadParams params;
        params.setUrl(url);
        params.setSavePath(savePath);
        for (auto it = headers.begin(); it != headers.end(); ++it)
            params.setHeader(it.key(), it.value());

        // A list and not a single value, so that a task that reports twice is noticed.
        QList<int> outcomes;
        KDownloadTask task;
        QObject::connect(&task, &KDownloadTask::onSuccess, [&] { outcomes << 0; });
        QObject::connect(
            &task, &KDownloadTask::onError,
            [&](TASKID, const KDownloadErrorInfo &error) { outcomes << error.errorCode; });
        task.attach(KDownloadMgr::defaultInstance()->createTask(params));
        task.run();
        // The outcome may not come from inside run; the caller gets control back first.
        EXPECT_TRUE(outcomes.isEmpty());
        EXPECT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
        // Gives a second signal the chance to arrive before the count is checked.
        drainEvents();
        EXPECT_EQ(outcomes.size(), 1);
        if (data)
            *data = task.getData();
        // Gives -1 when nothing was reported, so that silence does not pass for success.
        return outcomes.value(0, -1);
    }
};

TEST_F(Download, ReplacesItsTargetOnlyWithAWholeFile)
{
    const QString target = writeFile("plan.png", "old");
    server.on("GET /cut", cutOffAfter(1000));
    server.on("GET /refused", json("{}", 500));
    server.on("GET /moved", redirectTo("/whole"));
    server.on("GET /whole", bytes("new"));

    // A body that breaks off, an error status, a refused connection and a scheme that is not for
    // downloads. After each one the old content is still there and no partial file lies beside it.
    for (const QString &url : {server.url("/cut"), server.url("/refused"),
                               ScriptedServer::refusingUrl(), QString("file:///etc/passwd")}) {
        EXPECT_NE(run(url, target), 0) << qPrintable(url);
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(filesBeside(target), QStringList{"plan.png"});
    }
    // The directory of this target does not exist, so a good answer ends in an error too.
    EXPECT_NE(run(server.url("/whole"), scratchPath("missing/plan.png")), 0);
    EXPECT_EQ(run(server.url("/moved"), target), 0);
    EXPECT_EQ(readFile(target), "new");
}

TEST_F(Download, KeepsOnlyTheStartOfARefusal)
{
    constexpr int kKept = 64 << 10;
    QByteArray refusal(64 << 20, 'x');
    // Marks each thousandth byte with the next letter of the alphabet. The start can thus be told
    // from other stretches: one that began at byte 1000 would open with "b" and not "a".
    for (int i = 0; i < refusal.size(); i += 1000)
        refusal[i] = char('a' + i / 1000 % 26);
    server.on("GET /refused", json(refusal, 500));

    const QString target = scratchPath("plan.png");
    // The body of a refusal is kept in memory in both cases, and a given path does not turn it
    // into a file.
    for (const QString &savePath : {QString(), target}) {
        QByteArray kept;
        EXPECT_EQ(run(server.url("/refused"), savePath, {}, &kept),
                  QNetworkReply::InternalServerError);
        EXPECT_EQ(kept.size(), kKept);
        // EXPECT_TRUE keeps a failure from printing 64 KiB twice.
        EXPECT_TRUE(kept == refusal.left(kKept));
        EXPECT_EQ(filesBeside(target), QStringList());
    }
}

TEST_F(Download, NeitherLeaksACookieNorSendsAForgedHeader)
{
    ScriptedServer foreign;
    server.on("GET /away", redirectTo(foreign.url("/steal")));
    // With a cookie among the headers, a redirect to another origin ends the download instead of
    // being followed.
    EXPECT_NE(run(server.url("/away"), {}, {{"Cookie", "sid=1"}, {"X-Note", "a\r\nX-Forged: 1"}}),
              0);
    EXPECT_TRUE(foreign.requests().isEmpty());
    EXPECT_FALSE(server.requests().value(0).headers.contains("x-forged"));
}

// The caller's headers, credentials above all, are meant for its origin: once a redirect leaves it,
// they stay behind, even when a later one comes back.
TEST_F(Download, LeavesTheCallersHeadersBehindAtAnotherOrigin)
{
    ScriptedServer foreign;
    // The chain stays at home once, leaves and comes back: /near, /away, then /there on the other
    // server, then /back.
    server.on("GET /near", redirectTo(server.url("/away")));
    server.on("GET /away", redirectTo(foreign.url("/there")));
    foreign.on("GET /there", redirectTo(server.url("/back")));
    server.on("GET /back", bytes("back"));
    const QMap<QString, QString> headers{
        {"Authorization", "Bearer secret"}, {"token", "t1"}, {"X-Page", "p"}};

    QByteArray body;
    EXPECT_EQ(run(server.url("/near"), {}, headers, &body), 0);
    EXPECT_EQ(body, "back");
    const HttpRequest sameOrigin = server.requests("GET /away").value(0);
    const HttpRequest elsewhere = foreign.requests("GET /there").value(0);
    const HttpRequest comeBack = server.requests("GET /back").value(0);
    // The step within the origin still carries the headers; the one abroad and the one after the
    // return do not.
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        const QString name = it.key().toLower();
        EXPECT_EQ(sameOrigin.headers.value(name), it.value()) << qPrintable(name);
        EXPECT_FALSE(elsewhere.headers.contains(name)) << qPrintable(name);
        EXPECT_FALSE(comeBack.headers.contains(name)) << qPrintable(name);
    }
    // A header that the caller did not set still goes along, so it is just the caller's that are
    // left behind.
    EXPECT_EQ(elsewhere.headers.value("accept-encoding"), "gzip, deflate");
}

TEST_F(Download, OfAResourceIsSilentAndLeavesNoFileOnceCancelled)
{
    Gate gate;
    // The server sends 524,288 bytes, half of the body, and holds the rest until the gate opens.
    server.on("GET /deck", heldBy(gate, bytes(QByteArray(1 << 20, 'x')), 1 << 19));
    const QString target = scratchPath("new/deck.pptx");
    int percent = 0;
    bool ended = false;
    // Takes whatever arguments come, so that one lambda serves as the callback for success and for
    // failure.
    const auto onEnd = [&](auto &&...) { ended = true; };
    const QString taskId = KFabelResNetworkSDK::startDownload(
        {{server.url("/deck")}, target, {}, {}}, onEnd,
        [&](const QString &, int value) { percent = value; }, onEnd);
    // The data goes to a temporary name first. Once that file has content, the cancellation is
    // sure to meet a running download.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(target + ".fbltmp").size() > 0; }));

    KFabelResNetworkSDK::cancelDownload(taskId);
    // Opened after the cancellation, so that the rest of the body could still cause a late
    // callback or a new file; draining the events would bring it out.
    gate.open();
    drainEvents();
    EXPECT_FALSE(ended);
    EXPECT_LE(percent, 50);
    // The temporary file must be gone as well.
    EXPECT_EQ(filesBeside(target), QStringList());
}

using Platform = SuiteTest;

TEST_F(Platform, ALinkThatCannotBeSavedLeavesTheOldOne)
{
    const QString path = writeFile("plan.lnk", "old");
    void *object = nullptr;
    ASSERT_EQ(_XCoCreateInstance(CLSID_ShellLink, nullptr, 0, IID_IPersistFile, &object), S_OK);
    const kbase::ComPtr<IPersistFile> link(static_cast<IPersistFile *>(object));
    {
        // A link takes more than ten bytes, so saving breaks off in the middle. Writing straight
        // to the target would already have destroyed the old content.
        const FileSizeLimit limit(10);
        EXPECT_EQ(link->Save(path.toStdWString().c_str(), TRUE), E_FAIL);
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(filesBeside(path), QStringList{"plan.lnk"});
}

TEST_F(Platform, AViewKeepsItsParentWhenAnEarlierOneGoes)
{
    KCefViewManager views;
    // Declared outside the block, so it outlives the earlier parent.
    QWidget later;
    {
        QWidget earlier;
        views.setParentWidget("view", &earlier);
        // The view moves to the second parent while the first still exists. When the first is
        // destroyed at the end of the block, its cleanup must not remove the entry, which by then
        // belongs to the second.
        views.setParentWidget("view", &later);
    }
    EXPECT_EQ(views.parentWidget("view"), &later);
}

} // namespace
