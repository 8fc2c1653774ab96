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
    server.on("POST /chart_image/thumb", bytes("png"));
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
