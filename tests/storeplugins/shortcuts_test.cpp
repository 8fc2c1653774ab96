/*
 * Has the handler create, resolve and delete desktop shortcuts, and checks the files as well as
 * the answers. Creating one downloads its icon into the store's icon folder and then writes a link
 * on the desktop, with the result sent to the page's callback. Resolving and deleting answer
 * directly. The refusal tests also count the server's icon requests, which shows that a bad path
 * or name is turned down before the download starts.
 */
#include "tests/storeplugins/utilhandlertest.h"

#include <tsulite/app/pendingwork.h>
#include <zeb/dirs.h>

#include <QDir>

using testing::HasSubstr;

namespace {

class DesktopShortcuts : public UtilHandlerTest
{
protected:
    void SetUp() override
    {
        UtilHandlerTest::SetUp();
        server.on("GET /icons/*", bytes("the icon"));
    }

    QJsonObject request(const QJsonObject &changes = {}) const
    {
        // The %1 and the non-ASCII name are there to show that both come through unchanged.
        QJsonObject args{{"callback", "onShortcut"},
                         {"icon", server.url("/icons/shop.ico")},
                         {"argument", "/open shop=%1"},
                         {"shortCutName", "Shop 图"},
                         {"description", "All templates"}};
        for (const QString &key : changes.keys())
            args[key] = changes[key];
        return args;
    }

    /// What the callback receives.
    QJsonValue create(const QJsonObject &changes = {})
    {
        // Listening comes first, so that the callback can't be missed. Refused paths and failed
        // downloads arrive there too, while a missing argument is answered by the call itself.
        page.listen("onShortcut");
        EXPECT_EQ(call("creatDesktopShortCut", request(changes)), QJsonValue());
        return page.waitForCallback("onShortcut");
    }

    QJsonValue resolve(const QString &name, const QString &argument = "/open shop=%1")
    {
        return call("resolveDesktopShortCut", {{"shortCutName", name}, {"argument", argument}});
    }

    QJsonValue remove(const QString &name)
    {
        return call("deleteDesktopShortCut", {{"shortCutName", name}});
    }

    static QJsonObject outcome(bool success, const QString &message)
    {
        // The status is "ok" even for a failure; only "success" and the message tell the two
        // apart.
        return {{"callstatus", "ok"}, {"errormsg", message}, {"success", success}};
    }

    const QString link = QDir::homePath() + "/Desktop/Shop 图.lnk";
    const QString icon = zeb::dirs::officeData() + "/fabelcommon/icon/shop.ico";
};

} // namespace

TEST_F(DesktopShortcuts, AreCreatedResolvedAndDeletedAsShellLinks)
{
    EXPECT_EQ(create(), outcome(true, ""));
    EXPECT_EQ(readFile(icon), "the icon");
    // An outside tool reads the link, so the handler's own reader isn't the only witness. Its
    // output is squeezed to single spaces, and the space after the launch path below keeps a
    // longer path from matching.
    const QString linkInfo = QString(toolOutput("lnkinfo", {link})).simplified();
    for (const QString &line :
         {QString("Description : All templates"), QString("Command line arguments : /open shop=%1"),
          "Working directory : " + zeb::dirs::launchPath() + ' ', "Icon location : " + icon})
        EXPECT_THAT(linkInfo.toStdString(), HasSubstr(line.toStdString()));

    const QJsonValue same = resolve("Shop 图");
    EXPECT_EQ(same["success"], true);
    EXPECT_EQ(same["errormsg"], "");
    EXPECT_EQ(object(same["targetInfo"].toString().toUtf8()),
              QJsonObject({{"target", zeb::dirs::compactLaunchExePath()},
                           {"targetArgument", "/open shop=%1"},
                           {"iconPath", icon},
                           {"iconIndex", 0}}));
    // Another argument means this is not the shortcut asked about, yet its target is still
    // reported.
    const QJsonValue other = resolve("Shop 图", "/open other");
    EXPECT_EQ(other["success"], false);
    EXPECT_EQ(other["targetInfo"], same["targetInfo"]);

    EXPECT_EQ(remove("Shop 图"), parsed(R"({"callstatus": "ok", "success": true})"));
    EXPECT_EQ(filesBeside(link), QStringList());
    EXPECT_EQ(remove("Shop 图")["success"], false);
    const QJsonValue gone = resolve("Shop 图");
    EXPECT_EQ(gone["success"], false);
    EXPECT_NE(gone["errormsg"], "");
}

TEST_F(DesktopShortcuts, NameTheFirstMissingArgument)
{
    const QList<QPair<QString, QStringList>> methods{
        {"creatDesktopShortCut", {"callback", "icon", "argument", "shortCutName"}},
        {"resolveDesktopShortCut", {"shortCutName", "argument"}},
        {"deleteDesktopShortCut", {"shortCutName"}}};
    for (const auto &[method, keys] : methods) {
        QJsonObject args;
        // Arguments are filled in one by one: with none the answer is "callback empty", with a
        // callback it is "icon empty". No call follows the last key, so no request is ever
        // complete.
        for (const QString &key : keys) {
            EXPECT_EQ(call(method, args),
                      QJsonObject({{"callstatus", "error"}, {"errormsg", key + " empty"}}));
            args[key] = "given";
        }
    }
}

TEST_F(DesktopShortcuts, KeepTheirIconInTheStoresIconFolderOrOneInsideIt)
{
    const QString icons = QFileInfo(icon).path();
    const QString outside = scratchPath("outside");
    const QString autostart = QDir::homePath() + "/.config/autostart";
    for (const QString &folder : {icons, outside, autostart})
        ASSERT_TRUE(QDir().mkpath(folder));
    // This has the name the icon would be saved under, so a write through one of the links would
    // change it.
    const QString document = writeFile("outside/shop.ico", "a document");
    ASSERT_TRUE(QFile::link(outside, icons + "/away"));
    ASSERT_TRUE(QFile::link(icons, outside + "/icons"));

    // Covers links, dots, backslashes and a relative path. The "_beside" folder shares the icon
    // folder's text as a prefix without being inside it. In "missing/new" two levels don't exist;
    // a single new one is accepted below.
    for (const QString &folder :
         QStringList{outside, autostart, icons + "/..", icons + "/away", icons + "/away/../..",
                     icons + "/new/../..", icons + "/x\\..\\..", icons + "_beside",
                     "fabelcommon/icon", icons + "/missing/new"}) {
        EXPECT_EQ(create({{"saveIconPath", folder}, {"argument", "other"}}),
                  outcome(false, "errorPath=" + folder));
    }
    EXPECT_EQ(server.requests("GET /icons/*").size(), 0);
    EXPECT_EQ(filesBeside(link), QStringList());
    EXPECT_EQ(readFile(document), "a document");
    EXPECT_EQ(filesBeside(autostart + "/x"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(icons + "_beside"));

    // Pairs the folder asked for with the one it resolves to. The third entry passes through
    // "new", which the second has created by then.
    const QList<QPair<QString, QString>> accepted{
        {icons, icons},
        {icons + "/new", icons + "/new"},
        {outside + "/icons/new/../other", icons + "/other"},
        {icons + "/away/icons/", icons}};
    for (const auto &[folder, landing] : accepted) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_EQ(create({{"saveIconPath", folder}, {"saveIconName", "mine.ico"}}),
                  outcome(true, ""));
        EXPECT_EQ(readFile(landing + "/mine.ico"), "the icon");
        EXPECT_EQ(object(resolve("Shop 图")["targetInfo"].toString().toUtf8())["iconPath"],
                  landing + "/mine.ico");
        // The fourth entry lands in the same folder as the first, so a file left over would hide a
        // failed write.
        ASSERT_TRUE(QFile::remove(landing + "/mine.ico"));
    }
}

TEST_F(DesktopShortcuts, ReportFailuresAndLeaveNothingBehind)
{
    server.on("GET /broken/cut.ico", cutOffAfter(1000));
    // In turn: an icon not served, a download cut off, an address without a file name and a scheme
    // that isn't a web one.
    for (const QString &url : {server.url("/missing.ico"), server.url("/broken/cut.ico"),
                               server.url("/icons/"), QString("file:///etc/passwd")}) {
        const QJsonValue result = create({{"icon", url}});
        EXPECT_EQ(result["success"], false) << qPrintable(url);
        EXPECT_NE(result["errormsg"], "") << qPrintable(url);
    }
    EXPECT_EQ(filesBeside(icon), QStringList());

    // The icon can be fetched here, but 300 characters are more than common file systems take for
    // a name.
    EXPECT_EQ(create({{"shortCutName", QString(300, 'x')}}),
              outcome(false, "the shortcut could not be written"));
    EXPECT_EQ(filesBeside(link), QStringList());
}

TEST_F(DesktopShortcuts, RefuseNamesThatLeadOutOfTheirFolder)
{
    ASSERT_EQ(create()["success"], true);
    // From the desktop folder, "../outside" with the link's ending is exactly this file, so a name
    // that got through would find a real shortcut to read, replace or delete.
    const QString outside = QDir::homePath() + "/outside.lnk";
    ASSERT_TRUE(QFile::rename(link, outside));
    const QByteArray before = readFile(outside);

    for (const QString name : {"../outside", "..\\outside", "sub/name", ".", ".."}) {
        const QJsonObject refusal = outcome(false, "errorPath=" + name);
        EXPECT_EQ(create({{"shortCutName", name}, {"argument", "other"}}), refusal);
        EXPECT_EQ(create({{"saveIconName", name}}), refusal);
        const QJsonValue resolved = resolve(name);
        EXPECT_EQ(resolved["success"], false);
        EXPECT_EQ(resolved["errormsg"], refusal["errormsg"]);
        EXPECT_EQ(remove(name)["success"], false);
    }
    // A name taken from the icon's address is held to the same rule as a given one.
    EXPECT_EQ(create({{"icon", server.url("/icons/..\\up.ico")}}),
              outcome(false, "errorPath=..\\up.ico"));

    // The single request is that of the first, accepted shortcut.
    EXPECT_EQ(server.requests("GET /icons/*").size(), 1);
    EXPECT_EQ(readFile(outside), before);
    EXPECT_EQ(filesBeside(link), QStringList());
}

TEST_F(DesktopShortcuts, AreNotWrittenOnceTheHandlerIsGone)
{
    Gate gate;
    server.on("GET /icons/*", heldBy(gate, bytes("the icon")));
    page.listen("onShortcut");
    call("creatDesktopShortCut", request());
    // The download is held at the gate, so the handler goes while it is under way. The icon is
    // still saved afterwards, but no link is written and no callback made.
    delete handler;
    gate.open();

    ASSERT_TRUE(waitFor([] { return tsulite::pendingWork()->children().isEmpty(); }));
    EXPECT_EQ(readFile(icon), "the icon");
    EXPECT_EQ(filesBeside(link), QStringList());
    EXPECT_EQ(page.received("onShortcut"), QJsonArray());
}
