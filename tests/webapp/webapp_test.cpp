// The diagram web application in the real shell, away from the road that the tour takes.

#include "tests/support/addontest.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/window/kvireocentralarea.h>

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

class WebApp : public AddOnTest
{
protected:
    // Runs in the constructor, so it is in force before SetUp and before any test body.
    WebApp() { useLocalServices(); }

    // Waits until the text field is enabled, because the callers type into it or read it straight
    // away.
    KVireoSketcheryPage *openSampleFlowchart()
    {
        KVireoSketcheryPage *page = openDiagram("plugin://pageSketchery_Flow?1&100");
        EXPECT_TRUE(editor.waitUntil("document.querySelector('#text:enabled')"));
        return page;
    }

    // Returns only once a card is there, so callers can click inside it or watch it disappear.
    PageDriver showList()
    {
        KVireoCentralArea *area = window()->centralArea();
        KVireoPage *newDocs = area->pageByType(KVireoPluginWidget::NewDocs);
        area->setCurrentPage(newDocs);
        PageDriver list(newDocs);
        EXPECT_TRUE(list.waitForPage("/diagrams/flow"));
        EXPECT_TRUE(list.waitUntil("document.querySelector('.card')"));
        return list;
    }
};

TEST_F(WebApp, KeepsWhatWasTypedJustBeforeTheTabClosed)
{
    // Turns null when the page is destroyed, which is what the wait below relies on.
    const QPointer page = openSampleFlowchart();
    // Setting a value from a script fires no input event, so the handler is called by hand. The
    // tab closes right after, with no wait for a save.
    editor.evaluate("$('text').value = 'Last -> words'; $('text').oninput()");
    page->initialSubPage()->close();
    ASSERT_TRUE(waitFor([&] { return !page; }));

    openSampleFlowchart();
    EXPECT_EQ(editor.evaluate("$('text').value"), "Last -> words");
}

TEST_F(WebApp, SavesMoreThanTheBrowserLetsOutliveAPage)
{
    openSampleFlowchart();
    // Fifty saves run in turn, then fifty at once, with 3000 characters in the field each time. A
    // rejection lands in window.outcome as text, so the test shows its reason instead of timing
    // out.
    editor.evaluate(R"((async () => {
        $("text").value = "x".repeat(3000);
        for (let i = 0; i < 50; ++i) await save();
        await Promise.all(Array.from({length: 50}, save));
        return "saved";
    })().catch(String).then(outcome => window.outcome = outcome))");

    ASSERT_TRUE(editor.waitUntil("window.outcome"));
    EXPECT_EQ(editor.evaluate("outcome"), "saved");
}

TEST_F(WebApp, TheListShowsTheThumbnailOfATabThatClosedBehindIt)
{
    KVireoSketcheryPage *page = openSampleFlowchart();
    PageDriver list = showList();
    list.evaluate("laterRefreshes.forEach(clearTimeout)"); // As when it has been shown for long.

    page->initialSubPage()->close();
    // naturalWidth stays 0 until an image has really loaded, so an img element with a broken
    // source does not pass.
    EXPECT_TRUE(list.waitUntil("document.querySelector('.card img')?.naturalWidth"));
}

TEST_F(WebApp, TheListFollowsTheAccountAndDeletesAfterASecondClick)
{
    PageDriver list = showList();
    app->getAccountSDK()->logout();
    list.click("#sign-in");

    list.click(".delete");
    // This selector matches only after the first click has armed the button.
    list.click(".delete.armed");
    EXPECT_TRUE(list.waitUntil("!document.querySelector('.card')"));
}

TEST_F(WebApp, AShortcutIsProposedOnTheDesktop)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(desktop);
    openSampleFlowchart();

    // Registered before the clicks that bring up the dialog. Accepting it unchanged means that the
    // folder and name checked below are the proposed ones.
    whenShown<QFileDialog>([](QDialog &dialog) { dialog.accept(); });
    editor.click("#more-button");
    editor.click("#shortcut");
    EXPECT_TRUE(waitFor([&] { return QFile::exists(desktop + "/Release process.lnk"); }));
}

} // namespace
