// The built executable, as integrators' scripts use it.

#include "tests/support/suitetest.h"

#include <zeb/dirs.h>
#include <zeb/profile.h>

#include <QDir>
#include <QUrlQuery>

#include <csignal>

using testing::HasSubstr;

namespace {

constexpr char kAddress[] = "plugin://pageSketchery_Mind?7&5";

class Program : public SuiteTest
{
protected:
    Program()
    {
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        server.on("GET /diagrams/*", html());
        server.on("GET /api/groups/private",
                  json(R"({"result": "ok", "group": {"groupid": "5"}})"));
        server.on("GET /api/v3/editor/sketchery/*", [url = server.url("/editor")](const auto &) {
            return json(R"({"result": "ok", "url": ")" + url.toUtf8()
                        + R"(?file_id=7&group_id=5&user_id=1001"})");
        });
    }

    /// The shell works on the test's profile, unless the arguments name another.
    void start(const QStringList &arguments)
    {
        startAsGiven(QStringList{"--profile", zeb::profile::path()} + arguments);
    }

    void startAsGiven(const QStringList &arguments)
    {
        shell.setProcessEnvironment(environment);
        shell.start(zeb::dirs::frameworks("vireo"), arguments);
        ASSERT_TRUE(shell.waitForStarted());
    }

    /// Opens a diagram whose editor runs that script.
    void startWithEditor(const QByteArray &script)
    {
        server.on("GET /editor", html("<script>(async () => {" + script + "})()</script>"));
        start({kAddress});
    }

    bool hasRequested(const QString &route)
    {
        return waitFor([&] { return !server.requests(route).isEmpty(); });
    }

    /// -1 for a crash.
    int exitCode()
    {
        EXPECT_TRUE(waitFor([&] { return shell.state() == QProcess::NotRunning; }));
        errors = shell.readAllStandardError().toStdString();
        return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    }

    void expectCleanEndOn(int signal)
    {
        const int unloadedBefore = shellCalls("unregisterPagePlugin").size();
        kill(pid_t(shell.processId()), signal);
        EXPECT_EQ(exitCode(), 0) << errors;
        EXPECT_EQ(shellCalls("unregisterPagePlugin").size(), unloadedBefore + 5);
    }

    void expectRefusal(const QStringList &arguments, const char *reason)
    {
        start(arguments);
        EXPECT_GT(exitCode(), 0) << reason;
        EXPECT_THAT(errors, HasSubstr(reason));
        EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess shell;
    std::string errors;
};

TEST_F(Program, NeedsNoDisplayForHelpOrToRefuseBadInput)
{
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    start({"--help"});
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(shell.readAllStandardOutput().contains("[--profile DIR] [ADDRESS...]"));

    expectRefusal({"--fast\nplease"}, "unknown option \"--fast");
    expectRefusal({"--profile"}, "needs a directory");
    for (const char *address : {"plugin://pageSketchery_Mind?7", "plugin://pageSketchery_Mind?&5",
                                "plugin://pageSketchery_Mind?&"})
        expectRefusal({kAddress, address}, "malformed address");
    expectRefusal({}, "cannot open the display");
}

TEST_F(Program, TouchesNoProfileWithoutADisplay)
{
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    const QString home = scratchPath("home");
    QDir().mkpath(home);
    environment.insert("HOME", home);
    // The default profile, or the one named, would be created on a first start. No variable names
    // a display, or the one named has no server.
    for (const char *display : {"", ":31999"}) {
        environment.insert("DISPLAY", display);
        for (const QStringList &arguments :
             {QStringList(), QStringList{"--profile", home + "/named"}}) {
            startAsGiven(arguments);
            EXPECT_EQ(exitCode(), 3) << errors; // ./run then takes the tour
            EXPECT_THAT(errors, HasSubstr("cannot open the display \"" + std::string(display)));
            EXPECT_EQ(filesBeside(home + "/"), QStringList()) << display;
        }
    }
}

TEST_F(Program, OpensAShortcutWithoutAGroupInTheUsersOwnGroup)
{
    server.on("GET /editor", html());
    start({"--help"});
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(shell.readAllStandardOutput().contains("GROUPID may be empty"));

    start({"plugin://pageSketchery_Mind?7&"});
    ASSERT_TRUE(hasRequested("GET /editor"));
    EXPECT_FALSE(server.requests("GET /api/groups/private").isEmpty());
    const QList<HttpRequest> editorUrls = server.requests("GET /api/v3/editor/sketchery/7");
    ASSERT_FALSE(editorUrls.isEmpty());
    for (const HttpRequest &request : editorUrls)
        EXPECT_EQ(QUrlQuery(QUrl(request.target)).queryItemValue("groupid"), "5");
    expectCleanEndOn(SIGTERM);
}

TEST_F(Program, ReportsWhatItCannotLoadOrStart)
{
    expectRefusal({"--profile=" + writeFile("a file", "") + "/profile"}, "profile directory");

    // The program folder is wherever the runtime library lies.
    QFile::copy(zeb::dirs::frameworks("libzeb.so"), scratchPath("libzeb.so"));
    environment.insert("LD_LIBRARY_PATH", scratchPath());
    writeFile("addons/kvireosketchery/libkvireosketchery.so", QByteArray(4096, 'x'));
    expectRefusal({}, "libkvireosketchery.so: invalid ELF header");

    QFile::remove(zeb::profile::path("domains.ini"));
    expectRefusal({}, "cannot start the local services");
}

TEST_F(Program, LetsOneShellAtATimeUseAProfile)
{
    server.on("GET /editor", html());
    const auto waitUntilLoaded = [&](int earlier) {
        return waitFor([&] { return shellCalls("registerPagePlugin").size() > earlier; });
    };
    start({kAddress});
    ASSERT_TRUE(hasRequested("GET /editor"));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(zeb::dirs::frameworks("vireo"), {"--profile", zeb::profile::path()});
    EXPECT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 4);
    const QString said = second.readAllStandardError();
    EXPECT_THAT(said.toStdString(), HasSubstr("is in use by another shell (process "));
    EXPECT_EQ(said.count('\n'), 1);
    expectCleanEndOn(SIGTERM);

    // One that was killed lets go of it all the same.
    start({});
    ASSERT_TRUE(waitUntilLoaded(int(shellCalls("registerPagePlugin").size())));
    kill(pid_t(shell.processId()), SIGKILL);
    EXPECT_EQ(exitCode(), -1);
    const int loaded = int(shellCalls("registerPagePlugin").size());
    start({});
    EXPECT_TRUE(waitUntilLoaded(loaded));
    expectCleanEndOn(SIGTERM);
}

TEST_F(Program, GoesOnWhenItsLogReachesTheFileSizeLimit)
{
    constexpr int kLimit = 1 << 20;
    const QString log = zeb::profile::path("logs/vireo.log");
    // Full to the limit: a write then ends the process, unless it ignores the signal.
    const QByteArray before = QByteArray(kLimit - 1, 'x') + '\n';
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    file.close();

    server.on("GET /editor", html());
    shell.setProcessEnvironment(environment);
    shell.start("prlimit", {"--fsize=" + QString::number(kLimit), zeb::dirs::frameworks("vireo"),
                            "--profile", zeb::profile::path(), kAddress});
    ASSERT_TRUE(shell.waitForStarted());
    ASSERT_TRUE(hasRequested("GET /editor"));
    shell.setReadChannel(QProcess::StandardError);
    EXPECT_TRUE(waitFor([&] {
        return shell.state() != QProcess::Running || shell.peek(1 << 16).contains("cannot write");
    })) << shell.state();
    EXPECT_EQ(shell.state(), QProcess::Running);
    expectCleanEndOn(SIGTERM);
    EXPECT_TRUE(readFile(log).startsWith(before));
    EXPECT_TRUE(readFile(log).endsWith('\n'));
}

TEST_F(Program, StartsAndStopsTheLocalServices)
{
    QFile::remove(zeb::profile::path("domains.ini"));
    const auto runningServices = [] {
        const QByteArray ending = "vireo-online --profile " + zeb::profile::path().toUtf8();
        return std::ranges::count_if(QDir("/proc").entryList(), [&](const QString &process) {
            return readFile("/proc/" + process + "/cmdline").replace('\0', ' ').contains(ending);
        });
    };
    for (const int signal : {SIGTERM, SIGINT}) {
        start({});
        ASSERT_TRUE(waitFor([&] { return runningServices() > 0; }));
        expectCleanEndOn(signal);
        EXPECT_EQ(runningServices(), 0);
    }
}

TEST_F(Program, PublishesThumbnailsAsItQuitsButDoesNotWaitForEver)
{
    server.on("GET /api/v3/editor/sketchery/account",
              json(R"({"accountid": "a1", "encrypted_session": "the-session"})"));
    server.on("POST /chart_image/thumb", bytes(toolOutput("dot", {"-Tpng"}, "digraph { Plan }")));
    server.on("PUT *", json(R"({"name": "stored.png"})"));
    server.on("POST */popup/v1/data", heldBy(Gate(), json("{}")));
    startWithEditor("await vireo.call('sketcheryCheckLogined'); fetch('/ready')");
    ASSERT_TRUE(hasRequested("GET /ready"));

    expectCleanEndOn(SIGTERM);
    EXPECT_EQ(server.requests("POST */popup/v1/data").size(), 1);
    // The last step has neither succeeded nor run into its own time limit.
    EXPECT_EQ(events("fabel_sketchery_thumbnail").size(), 2);
}

TEST_F(Program, QuitsFromInsideARequestsEventLoop)
{
    server.on("DELETE *", heldBy(Gate(), json("{}")));
    startWithEditor("vireo.call('del', {fileid: '7'})");
    ASSERT_TRUE(hasRequested("DELETE *"));
    expectCleanEndOn(SIGTERM);
}

TEST_F(Program, QuitsFromInsideTheSaveDialogAndKeepsTheDiagram)
{
    server.on("POST */new_empty", json(R"({"id": 9})"));
    // The first editor creates a diagram. The second closes, and so waits under the dialog.
    startWithEditor(R"(
        if (!localStorage.created) {
            localStorage.created = true;
            return vireo.call('newFile', {name: 'Plan.skf'});
        }
        await vireo.call('closeDialog');
        await vireo.call('isDarkSkin');
        fetch('/asking');)");
    ASSERT_TRUE(hasRequested("GET /asking"));
    expectCleanEndOn(SIGINT);
    EXPECT_TRUE(server.requests("DELETE *").isEmpty());
}

} // namespace
