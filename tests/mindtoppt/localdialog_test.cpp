/*
 * Tests KWebMindConvertPptDlg by itself, without a diagram tab: installing its plug-in, loading
 * the page, saving, and closing at awkward moments. The conversion service is a scripted reply,
 * whose url leads to /deck.pptx on the same server. open() only starts the loading, so a test that
 * needs the page calls waitUntilIdle() or waits for the view first. Tests that change settings,
 * plug-ins or replies mostly do so before open(), as the dialog may use them from then on.
 */
#include "tests/support/addontest.h"

#include "core/services/storemodules.h"
#include "mindtoppt/kmindwaitingwidget.h"
#include "mindtoppt/kwebmindconvertpptdlg.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <zeb/pluginconfig.h>
#include <zeb/profile.h>

#include <QFileDialog>
#include <QMovie>
#include <QScreen>
#include <QTest>

namespace {

constexpr char kPlugin[] = "kwebmindconvertppt";

class LocalDialog : public AddOnTest
{
protected:
    LocalDialog()
    {
        HttpReply outline = json(R"({"result": "ok", "name": "Map", "slides": ["<b>One</b>"],
                                     "url": ")"
                                 + server.url("/deck.pptx").toUtf8() + R"("})");
        // The page's script calls the service from another origin, and the browser would keep the
        // reply from it without this header.
        outline.headers.insert("Access-Control-Allow-Origin", "*");
        server.on("POST /mindline-to-ppt/v1/convert", outline);
    }

    void open(const QString &pageName = "entry.html",
              const QVariantMap &globals = {{"fileId", "7"}})
    {
        // The globals become window.__SKETCHERY__ in the page, which takes the file id for its
        // request from there.
        dialog = new KWebMindConvertPptDlg(window(), kPlugin, pageName,
                                           {{"window.__SKETCHERY__", globals}});
        dialog->loadEntryUrl();
        page = PageDriver(dialog);
    }

    // True once the convert button exists and is enabled, that is, when the outline has arrived.
    [[nodiscard]] bool waitUntilIdle()
    {
        return page.waitUntil("document.getElementById('convert')?.disabled === false");
    }

    void saveAs(const QString &path)
    {
        chooseInFileDialog(path);
        page.evaluate("document.getElementById('convert').click()");
    }

    QString status()
    {
        return page.evaluate("document.getElementById('status').textContent").toString();
    }

    // Static, so that it can be handed to waitFor() as it is. An empty path means that the plug-in
    // is not installed.
    static bool isInstalled() { return !kpluginconfig::getPluginPath(kPlugin, {}).isEmpty(); }

    QPointer<KWebMindConvertPptDlg> dialog;
    PageDriver page;
};

TEST_F(LocalDialog, InstallsItsPlugInOnFirstUseAndWaitsInTheSkinsColours)
{
    // The skin is set before the dialog is made, which then has to pick the dark animation.
    app->vireoSkin()->setDarkSkin(true);
    // The query must survive the installation and still be part of the address that is loaded.
    open("entry.html?x=1");
    EXPECT_FALSE(isInstalled());
    const auto *waiting = shown<KMindWaitingWidget>();
    ASSERT_NE(waiting, nullptr);
    const auto *animation = waiting->findChild<QMovie *>();
    EXPECT_EQ(animation->fileName(), ":/gif/ai-loading-dark.gif");
    EXPECT_EQ(animation->state(), QMovie::Running);

    ASSERT_TRUE(page.waitForPage("/addons/kwebmindconvertppt/entry.html?x=1"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(object(server.requests("POST *").value(0).body)["file_id"], "7");
    // The tags must appear as text. Had the page inserted the outline as markup, textContent would
    // be just "One".
    EXPECT_EQ(page.evaluate("document.querySelector('#slides :last-child').textContent"),
              "<b>One</b>");
    EXPECT_TRUE(waitFor([&] { return page.view()->isVisible(); }));
    EXPECT_EQ(animation->state(), QMovie::NotRunning);
}

TEST_F(LocalDialog, AsksAgainAfterAnInstallationHasFailed)
{
    // A plain file where the add-ons folder belongs keeps the installation from succeeding.
    QFile obstacle(zeb::profile::path("addons"));
    ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
    open();
    bool attempted = false;
    // A second request for the same plug-in, made only to learn from its callback when an attempt
    // has ended.
    getFabelNetWork()->loadPlugin(kPlugin, [&](bool) { attempted = true; }, {});
    ASSERT_TRUE(waitFor([&] { return attempted; }));
    EXPECT_FALSE(isInstalled());
    EXPECT_NE(shown<KMindWaitingWidget>(), nullptr);

    obstacle.remove();
    // The same dialog must recover when it is asked to load again, without being made anew.
    dialog->loadEntryUrl();
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(LocalDialog, ClosesOnEscapeWhileItInstallsAndOnItsPage)
{
    open();
    QTest::keyClick(dialog, Qt::Key_Escape);
    // An object given to deleteLater() goes only when its deferred delete event is handled, so
    // those events are delivered here at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    // The installation has to finish even though the dialog that asked for it is gone.
    ASSERT_TRUE(waitFor(isInstalled));

    open();
    ASSERT_TRUE(waitFor([&] { return page.view()->isVisible(); }));
    // This time the key goes to the web page, not to the dialog widget, and must still close it.
    page.press(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !dialog; }));
}

TEST_F(LocalDialog, PrefersTheDebugAddressEvenWithoutThePlugIn)
{
    removePlugin(kPlugin);
    // The script copies the file id while the page loads, which shows that the globals are there
    // before the page's own scripts run.
    server.on("GET /debug", html("<script>window.seen = window.__SKETCHERY__.fileId</script>"));
    setProfileValue("config.ini", "quelmoffice/plugins/sketchery/mind2ppt/debugurl",
                    server.url("/debug"));
    open();
    ASSERT_TRUE(page.waitForPage("/debug"));
    EXPECT_EQ(page.evaluate("window.seen"), "7");
}

TEST_F(LocalDialog, ShowsNothingWithoutTheStoresNetwork)
{
    removePlugin("kfabelbase");
    open();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(LocalDialog, StaysOnTheScreenWhenItsParentDoesNot)
{
    const QRect screen = window()->screen()->availableGeometry();
    // The parent starts once 20 pixels inside the bottom right corner and once far beyond the top
    // left, so the dialog has to be moved back in both directions.
    for (const QPoint &corner : {screen.bottomRight() - QPoint(20, 20), QPoint(-900, -900)}) {
        window()->move(corner);
        open();
        EXPECT_TRUE(screen.contains(dialog->geometry()));
        // open() overwrites the pointer, so the dialog of this round is deleted first.
        delete dialog;
    }
}

TEST_F(LocalDialog, KeepsTheOldFileWhenNoPresentationArrives)
{
    const QString target = writeFile("plan.pptx", "old");
    open();
    ASSERT_TRUE(waitUntilIdle());
    // A server error, an empty body, a web page and a transfer that breaks off: none of them may
    // replace the old file.
    for (const HttpReply &reply : {json("{}", 500), bytes({}), html(), cutOffAfter(1000)}) {
        server.on("GET /deck.pptx", reply);
        saveAs(target);
        // A closed dialog ends the wait as well, so a wrongly accepted reply is caught by the next
        // check and not by a timeout.
        ASSERT_TRUE(waitFor([&] { return !dialog || status().contains("could not be saved"); }));
        ASSERT_EQ(readFile(target), "old");
        EXPECT_EQ(filesBeside(target), QStringList{"plan.pptx"});
    }
    EXPECT_TRUE(shellCalls("notifyOpenFiles").isEmpty());
}

TEST_F(LocalDialog, TellsWhyThereIsNothingToSave)
{
    HttpReply garbage = html();
    // With the header the page can read the reply, so the failure comes from its content and not
    // from the browser refusing it.
    garbage.headers.insert("Access-Control-Allow-Origin", "*");
    server.on("POST /mindline-to-ppt/v1/convert", garbage);
    open();
    EXPECT_TRUE(page.waitUntil("document.querySelector('#status.failed')"));
    EXPECT_EQ(status(), "The conversion service is not available.");
    EXPECT_EQ(page.evaluate("document.getElementById('convert').disabled"), true);

    page.click("#cancel");
    EXPECT_TRUE(waitFor([&] { return !dialog; }));
}

TEST_F(LocalDialog, HandsThePageNothingOfThePreviousUser)
{
    open("entry.html", {{"fileId", "7"}, {"userId", "1001"}, {"encryptedSession", "the-session"}});
    ASSERT_TRUE(waitUntilIdle());
    // Makes sure the first user's data had reached the page, so that its absence later means
    // something.
    ASSERT_EQ(page.evaluate("__SKETCHERY__.userId"), "1001");

    // Both loads have the same address, so the mark is what tells the new page from the old one.
    page.markPage();
    setProfileValue("account.ini", "account/userid", "2002");
    setProfileValue("account.ini", "account/cookie", "quelm_sid=next-user");
    // The signal comes after the profile holds the new user, so whoever reads the profile on it
    // finds 2002.
    emit app->getAccountSDK()->currentAccountChanged();
    // The page comes again at once, for nobody.
    ASSERT_TRUE(page.waitForAnotherPage("entry.html"));
    EXPECT_TRUE(page.waitUntil("__SKETCHERY__.userId === '' && !__SKETCHERY__.encryptedSession"));

    page.markPage();
    dialog->loadEntryUrl(); // As the diagram page does when it asks for the dialog again.
    ASSERT_TRUE(page.waitForAnotherPage("entry.html"));
    // Asked for again, the page gets the new user's id and the same file, but the session stays
    // empty.
    EXPECT_EQ(page.evaluate("__SKETCHERY__"),
              parsed(R"({"fileId": "7", "userId": "2002", "encryptedSession": ""})"));
}

TEST_F(LocalDialog, AsksOnceAtATimeHoweverOftenThePageCalls)
{
    open();
    ASSERT_TRUE(waitUntilIdle());
    // The user answers the first dialog only when the page has had every other answer.
    constexpr int kCalls = 2000;
    DialogCanceller user(DialogCanceller::HoldsTheFirst);
    ASSERT_TRUE(page.flood("savePresentation",
                           {{"name", "plan"}, {"url", server.url("/deck.pptx")}}, kCalls,
                           [&user] { user.release(); }));
    EXPECT_EQ(user.mostOpenAtOnce(), 1);
    EXPECT_EQ(user.shown(), 1);
    // One call opens the file dialog and the other 2000 - 1 = 1999 are refused while it is open.
    EXPECT_EQ(page.evaluate("refused"), kCalls - 1);
    // The user cancelled the one dialog, so nothing may be downloaded.
    EXPECT_TRUE(server.requests("GET /deck.pptx").isEmpty());
}

TEST_F(LocalDialog, SurvivesClosingWhileTheUserChoosesAFile)
{
    open();
    ASSERT_TRUE(waitUntilIdle());
    // Deletes the dialog while its own file dialog is open, so the save has to stop there without
    // touching it again.
    whenShown<QFileDialog>([this](QFileDialog &) { delete dialog; });
    page.evaluate("document.getElementById('convert').click()");
    EXPECT_TRUE(waitFor([&] { return !dialog; }));
    EXPECT_TRUE(server.requests("GET /deck.pptx").isEmpty());
}

} // namespace
