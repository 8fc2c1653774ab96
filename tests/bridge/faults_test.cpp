/*
 * Puts the script bridge through broken replies, refused connections, closing pages, changes of
 * account, open dialogs, floods of calls and hostile arguments. A table pairs script methods with
 * the requests they cause, and several tests loop over it so that one request at a time goes
 * wrong. The fixture starts the call, collects its outcome and checks that a file of the user's
 * survives unchanged. For interruptions it holds a reply behind a gate, acts while the request is
 * in flight, and leaves the gate for the test to open. When a test ends, the fixture also searches
 * the logs for session data.
 */
#include "tests/bridge/bridgetest.h"

#include <zeb/profile.h>

#include <QDialog>
#include <QDir>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// What the caller uses of a reply, which decides the faults that can be expected to matter: a body
// that is cut short means nothing to a caller that looks only at the status.
enum class Reads { Json, Group, Bytes, StatusOnly };

/// One of the requests that the bridge makes, and the call that leads to it.
struct Request
{
    const char *method;
    const char *route;
    const char *domain; ///< Null when the address comes from the page or from a reply.
    Reads reads;
};

// One row for each request to break, not for each method. uploadLocalFile has three rows because a
// single call asks for a link, uploads and then reports the end, and each step must be able to
// fail the call.
constexpr Request kRequests[] = {
    {"getFiles", kListRoute, "drive", Reads::Json},
    {"newFile", kCreateRoute, "drive", Reads::Json},
    {"importFile", kCreateRoute, "drive", Reads::Json},
    {"rename", kRenameRoute, "drive", Reads::Json},
    {"del", kDeleteRoute, "drive", Reads::Json},
    {"sketcheryCheckLogined", kUserRecordRoute, "vip", Reads::Json},
    {"download", "GET /plan.png", nullptr, Reads::Bytes},
    {"downloadOptimized", "GET /plan.png", nullptr, Reads::Bytes},
    {"uploadLocalFile", kUploadLinkRoute, "personalaibus", Reads::Json},
    {"uploadLocalFile", kUploadRoute, nullptr, Reads::StatusOnly},
    {"uploadLocalFile", kUploadFinishRoute, "personalaibus", Reads::StatusOnly},
};

// Adds the lookups that precede some calls. The workspace lookup cannot be a row of kRequests,
// where a broken reply must fail the call: getFiles still answers "ok" without it.
QList<Request> requestsAndLookups()
{
    return QList<Request>(std::begin(kRequests), std::end(kRequests))
           << Request{"getFiles", kWorkspacesRoute, "plussvr", Reads::Group}
           << Request{"del", kCompanyGroupRoute, "plus", Reads::Group};
}

QList<HttpReply> faultsFor(Reads reads)
{
    // The body claims success under status 500, so a caller that ignores the status would report
    // "ok" and be caught.
    const QByteArray success = R"({"result": "ok", "id": 1})";
    QList<HttpReply> faults{json(success, 500)};
    // The body has 25 bytes and the reply stops after 24, so just the closing brace is missing.
    if (reads != Reads::StatusOnly)
        faults << cutOffAfter(success.size() - 1, success);
    // In turn: an empty body, bytes that are not UTF-8, an array where an object belongs, nesting
    // 100,000 levels deep, and the expected keys holding values of the wrong types.
    if (reads == Reads::Json) {
        faults << json("") << json("\xff\xfe{\"") << json("[{}]") << json(QByteArray(100'000, '['))
               << json(R"({"result": {"ok": []}, "msg": [], "data": 7, "files": 7, "id": {}})");
    }
    return faults;
}

// Finds the methods by reflection, so a new one is tested without being listed here. Starting at
// methodOffset() leaves out inherited methods, and the parameter check leaves out those that do
// not take exactly one script context.
QStringList scriptMethods()
{
    QStringList names;
    const QMetaObject &meta = KVireoSketcheryAPI::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).parameterTypes() == QByteArrayList{"KxWebViewJSContext&"})
            names << meta.method(i).name();
    }
    return names;
}

// Names for the arguments of all methods together, so that one object can be passed to whichever
// method is under test.
QStringList argumentNames()
{
    return QString("action appName callback category component confirmButton content count "
                   "def_temp_id entry eventName fileid filename fileSymbol fileType filter filters "
                   "fname from handler imagedata imagepath initialDir initialFileName isOpenDlg "
                   "localPath name params path placement pos productId productName replace "
                   "savefilename showDialog sizeLimit skus template title type url")
        .split(' ');
}

// The raw string leaves the escapes to the JSON parser, so the values really contain a NUL
// character and a line break. "%1%2%3" would disturb text built with QString::arg().
QJsonArray hostileValues()
{
    QJsonArray values =
        parsed(R"json([null, true, -1, 1e308, [[], {}], {"input": {}, "output": [1]},
        "..", "../../7?x=#.png", "%00%zz%", "%1%2%3", "a\u0000b.png", "a\r\nx-injected: 1",
        "'\"`);window.injected=1;//"])json")
            .toArray();
    return values << QString(20'000, 'x') + ".png";
}

} // namespace

class Faults : public BridgeTest
{
protected:
    // Runs after the body of each test, while the base fixture still exists. The checks are EXPECT
    // because fatal assertions cannot be used in a destructor.
    ~Faults() override
    {
        const QDir logs(zeb::profile::path("logs"));
        for (const QString &name : logs.entryList(QDir::Files)) {
            const QByteArray log = readFile(logs.filePath(name));
            EXPECT_FALSE(log.contains("the-session")) << qPrintable(name);
            EXPECT_FALSE(log.contains(accountCookie().toUtf8())) << qPrintable(name);
        }
    }

    int start(const Request &request, const QString &fileUrl)
    {
        // The dialog's answer has to be arranged before the call that opens it. The std::string
        // makes this a comparison of text rather than of pointers.
        if (request.method == std::string("download"))
            chooseInFileDialog(userFile);
        editor.listen("done");
        return editor.start(request.method, {{"fileid", "7"},
                                             {"callback", "done"},
                                             {"url", fileUrl},
                                             {"showDialog", true},
                                             {"savefilename", userFile},
                                             {"localPath", userFile}});
    }

    /// The answer to the call or, when it has none of its own, what its callback receives.
    QJsonValue outcome(int ticket)
    {
        const QJsonValue answer = editor.answer(ticket);
        return answer.isNull() ? editor.waitForCallback("done") : answer;
    }

    // An answer without any result counts as a failure too; only "ok" is wrong here.
    void expectFailure(const Request &request, const QString &fileUrl)
    {
        EXPECT_NE(outcome(start(request, fileUrl))["result"], "ok");
        expectUserFileIntact();
    }

    // The second check catches partial or temporary files left next to the untouched one.
    void expectUserFileIntact()
    {
        EXPECT_EQ(readFile(userFile), "old");
        EXPECT_EQ(filesBeside(userFile), QStringList{"plan.png"});
    }

    /// Opens the editor and interrupts the request while the server holds its reply back.
    int startAndInterrupt(const Request &request, const std::function<void()> &interrupt)
    {
        page = openEditor();
        editor.markPage();
        // The page would answer a change of account by loading the editor anew.
        app->getAccountSDK()->disconnect(page);
        // Emptying the group id makes the call look it up again. With an id still set the lookup
        // might not be sent, and the wait below would fail.
        if (request.reads == Reads::Group)
            bridge->setGroupId({});

        // Rows share routes, as newFile and importFile do, so earlier rounds have left requests
        // behind. Only a growing count shows that this call's request has arrived.
        const int earlier = server.requests(request.route).size();
        // A new gate for each round, since the previous one has been opened and would hold nothing
        // back.
        server.on(request.route, heldBy(gate = Gate(), json("{}", 500)));
        bool interrupted = false;
        // Normal replies return before the interruption, so whatever is requested next succeeds
        // and only the held request is disturbed. The flag is set last, so the wait below ends
        // after the interruption has run.
        when([&] { return server.requests(request.route).size() > earlier; },
             [&] {
                 serveEverything();
                 interrupt();
                 interrupted = true;
             });
        const int ticket = start(request, server.url("/plan.png"));
        EXPECT_TRUE(waitFor([&] { return interrupted; }));
        return ticket;
    }

    // Closing is complete only when the bridge is gone. The page pointer is not cleared, so it
    // must not be used again until startAndInterrupt() sets it.
    void closePage()
    {
        page->doClose();
        EXPECT_TRUE(waitFor([&] { return !bridge; }));
    }

    KVireoSketcheryPage *page = nullptr;
    Gate gate;
    const QString userFile = writeFile("plan.png", "old");
};

TEST_F(Faults, NoBrokenReplyPassesForSuccess)
{
    openEditor();
    for (const Request &request : kRequests) {
        SCOPED_TRACE(std::string(request.method) + ": " + request.route);
        for (const HttpReply &fault : faultsFor(request.reads)) {
            SCOPED_TRACE(fault.body.left(30).toStdString());
            server.on(request.route, fault);
            expectFailure(request, server.url("/plan.png"));
        }

        // Without this the last fault would still be served and could cause the failure that the
        // refused connection is meant to cause.
        serveEverything();
        const QString refusing = ScriptedServer::refusingUrl();
        // Rows without a domain are refused through the address itself: the downloads receive it
        // as their url, the upload through this link.
        server.on(kUploadLinkRoute, uploadLinkTo(refusing));
        if (request.domain)
            setDomain(request.domain, refusing);
        expectFailure(request, refusing);
        if (request.domain)
            setDomain(request.domain, server.url());
        serveEverything();
    }
}

TEST_F(Faults, NoBrokenWorkspaceReplyStopsTheLookup)
{
    switchToCompany("42");
    openView();
    // Uses the longer Json list, seven faults, so that malformed bodies are covered as well as bad
    // status and truncation.
    for (const HttpReply &fault : faultsFor(Reads::Json)) {
        server.on(kWorkspacesRoute, fault);
        bridge->setGroupId({});
        EXPECT_EQ(editor.call("getFiles")["result"], "ok");
    }
    setDomain("plussvr", ScriptedServer::refusingUrl() + '/');
    bridge->setGroupId({});
    EXPECT_EQ(editor.call("getFiles")["result"], "ok");
}

TEST_F(Faults, ThePageMayCloseWhileAnyRequestIsInFlight)
{
    switchToCompany("42");
    for (const Request &request : requestsAndLookups()) {
        SCOPED_TRACE(std::string(request.method) + ": " + request.route);
        startAndInterrupt(request, [this] { closePage(); });
        // The reply is released only now, when page and bridge no longer exist to receive it.
        gate.open();
        expectUserFileIntact();
    }
}

TEST_F(Faults, TheAccountMayChangeWhileAnyRequestIsInFlight)
{
    switchToCompany("42");
    for (const Request &request : requestsAndLookups()) {
        SCOPED_TRACE(std::string(request.method) + ": " + request.route);
        // The log keeps the lines of earlier rounds, so the count is taken beforehand and compared
        // for growth.
        const qsizetype abandoned = logText().count("began before the account changed");
        startAndInterrupt(request, [this] {
            switchToCompany("42");
            gate.open();
        });
        // The page that asked is gone, and the request ends there: nothing of it reaches the page
        // that the view holds now.
        ASSERT_TRUE(editor.waitForAnotherPage());
        editor.listen("done");
        // The log line shows that the old request has ended. Checking the callback before that
        // would prove nothing, as the reply might still be on its way.
        ASSERT_TRUE(waitFor(
            [&] { return logText().count("began before the account changed") > abandoned; }));
        drainEvents();
        EXPECT_TRUE(editor.received("done").isEmpty());
        closePage();
        expectUserFileIntact();
    }
}

TEST_F(Faults, ThePageMayCloseWhileADialogIsOpen)
{
    for (const char *method :
         {"download", "createShortcut", "selectDownloadDirPath", "showFileDialog"}) {
        KVireoSketcheryPage *page = openEditor();
        bool finished = false;
        whenShown<QDialog>([&](QDialog &dialog) {
            page->doClose();
            // The dialog may be destroyed along with the page, hence the QPointer; if it outlives
            // the bridge, it is dismissed here.
            when([&] { return !bridge; },
                 [&, dialog = QPointer(&dialog)] {
                     if (dialog)
                         dialog->reject();
                     finished = true;
                 });
        });
        editor.start(method,
                     {{"showDialog", true}, {"fileid", "7"}, {"title", "t"}, {"filters", "*"}});
        EXPECT_TRUE(waitFor([&] { return finished && !shown<QDialog>(); })) << method;
    }
}

TEST_F(Faults, APageThatCallsFasterThanAnyoneAnswersOpensOneDialogAtATime)
{
    constexpr int kCalls = 2000;
    openEditor();
    for (const char *method :
         {"download", "selectDownloadDirPath", "createShortcut", "showFileDialog"}) {
        // The user answers the first dialog only when the page has had every other answer.
        DialogCanceller user(DialogCanceller::HoldsTheFirst);
        ASSERT_TRUE(editor.flood(
            method, {{"showDialog", true}, {"fileid", "7"}, {"title", "t"}, {"filters", "*"}},
            kCalls, [&user] { user.release(); }))
            << method;
        EXPECT_TRUE(waitFor([] { return !shown<QDialog>(); })) << method;

        EXPECT_EQ(user.mostOpenAtOnce(), 1) << method;
        EXPECT_EQ(user.shown(), 1) << method;
        // Of 2000 calls one gets the dialog and the other 1999 must be refused, not queued or left
        // unanswered.
        EXPECT_EQ(editor.evaluate("refused"), kCalls - 1) << method;
    }
    EXPECT_EQ(editor.call("isDarkSkin")["result"], "ok");
}

TEST_F(Faults, ASlowDriveAnswersEveryDeletionThatThePageDoesNotAwait)
{
    constexpr int kCalls = 2000;
    Gate drive;
    server.on(kDeleteRoute, heldBy(drive, json(R"({"result": "ok"})")));
    openEditor();
    // The drive starts to answer only after a first deletion has reached it, so calls pile up
    // behind a held reply.
    when([&] { return !server.requests(kDeleteRoute).isEmpty(); }, [&] { drive.open(); });

    ASSERT_TRUE(editor.flood("del", {{"fileid", "7"}}, kCalls));
    EXPECT_EQ(editor.evaluate("done"), kCalls);
    // No call waits for the ones after it.
    EXPECT_LT(editor.evaluate("order.indexOf(0)").toInt(),
              editor.evaluate(QString("order.indexOf(%1)").arg(kCalls - 1)).toInt());
    // An exact count: no deletion is dropped, merged or sent twice.
    EXPECT_EQ(server.requests(kDeleteRoute).size(), kCalls);
    EXPECT_EQ(editor.call("del", {{"fileid", "7"}})["result"], "ok");
}

TEST_F(Faults, EveryMethodSurvivesHostileArguments)
{
    // The current directory becomes work/below, so a relative "../../7" ends up in the folder that
    // contains work instead of somewhere further up.
    QDir::setCurrent(QFileInfo(writeFile("work/below/here", "")).path());
    server.on(kCreateRoute, json("{}", 403));
    setDomain("get", "ftp://feedback.invalid");
    openEditor();
    ASSERT_EQ(editor.call("sketcheryCheckLogined")["encrypted_session"], "the-session");
    QTimer user;
    // A modal dialog would keep its call from finishing, so a timer closes whichever one is
    // active.
    user.callOnTimeout([] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    user.start(5);

    const QJsonArray values = hostileValues();
    // One empty set, then two for each value: the same value under every name, and a random
    // mixture. The 14 values give 29 sets, and the fixed seed makes a failure repeatable.
    QList<QJsonObject> argumentSets{{}};
    QRandomGenerator random(20240);
    for (const QJsonValue &value : values) {
        QJsonObject uniform, mixed;
        for (const QString &name : argumentNames()) {
            uniform.insert(name, value);
            mixed.insert(name, values[random.bounded(values.size())]);
        }
        argumentSets << uniform << mixed;
    }

    // Keeps the loop from passing without testing anything, should the reflection find no methods.
    ASSERT_GT(scriptMethods().size(), 30);
    for (const QString &method : scriptMethods()) {
        for (const QJsonObject &args : argumentSets) {
            const bool isListed = method != "jumpToNewDocSpecificTab";
            // What a method throws would reject its call.
            ASSERT_EQ(editor.call(method, args) != PageDriver::kRejected, isListed)
                << qPrintable(method);
        }
    }

    EXPECT_EQ(readFile(userFile), "old");
    EXPECT_EQ(editor.evaluate("'injected' in window"), false);
    for (const HttpRequest &request : server.requests()) {
        EXPECT_FALSE(request.headers.contains("x-injected"));
        // The file id must remain a single path segment: a "/", "?" or "#" from an argument may
        // not reach the target unescaped.
        if (request.method == "PUT" || request.method == "DELETE") {
            EXPECT_THAT(request.target.toStdString(),
                        testing::MatchesRegex("/api/v3/groups/5/files/[^/?#]+"));
        }
    }
}
