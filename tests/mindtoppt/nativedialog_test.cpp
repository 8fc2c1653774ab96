/*
 * Checks when the native dialog shows its page and who decides about closing it. Until the loaded
 * document has called webLoadFinish, the close button closes the dialog itself; after that the
 * click goes to the page, which can answer with closeDialog. A new document, an error page or a
 * browser failure takes that say away again. Escape and dragging are driven by events sent to the
 * dialog's window.
 */
#include "tests/mindtoppt/nativedialogtest.h"

#include "mindtoppt/kwaitingwidget.h"

#include <tsulite/web/kxwebviewcontainer.h>
#include <zeb/settings.h>

#include <QMovie>
#include <QPushButton>
#include <QTest>

namespace {

class NativeDialog : public NativeDialogTest
{
protected:
    // Leaves the dialog in the state where a click on the close button is passed to the page,
    // which has a callback to record it.
    void openReadyPage()
    {
        open();
        page.call("webLoadFinish");
        page.listen("closeWindowBtnClicked");
    }

    void clickCloseButton()
    {
        // The close button is recognised by its empty text.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text().isEmpty())
                button->click();
        }
    }

    void pressOnPage(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        dialog->activateWindow();
        page.view()->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyPress(dialog->windowHandle(), key, modifiers); // It may not live to a release.
    }
};

TEST_F(NativeDialog, TakesADebugAddressOnlyWhenItIsOnAndNotEmpty)
{
    const QString service = server.url("/mindline-to-ppt/v1/");
    const struct
    {
        bool debug;
        QString url;
        QString expected;
    } cases[] = {
        {false, "http://a/", service}, {true, "", service}, {true, "http://a/", "http://a/"}};
    // The first case is switched off and the second has no address, so both fall back to the
    // service. The third meets both conditions and takes its own address.
    for (const auto &[debug, url, expected] : cases) {
        zeb::KPluginsSettings settings;
        settings.setValue("kvireosketchery/MindConvertPpt/debug", debug);
        settings.setValue("kvireosketchery/MindConvertPpt/url", url);
        EXPECT_EQ(KMindConvertPptDlg::convertPageUrl(), expected);
    }
}

TEST_F(NativeDialog, WaitsForItsPageAndThenLeavesClosingToIt)
{
    open();
    const auto *waiting = shown<KWaitingWidget>();
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->findChild<QMovie *>()->state(), QMovie::Running);

    page.call("webLoadFinish");
    EXPECT_FALSE(waiting->isVisible());
    page.listen("closeWindowBtnClicked");
    clickCloseButton();
    page.waitForCallback("closeWindowBtnClicked");
    ASSERT_TRUE(dialog && dialog->isVisible());

    // Started without asking for an answer, since the page goes away with the dialog.
    page.start("closeDialog");
    EXPECT_TRUE(waitUntilClosed());
}

TEST_F(NativeDialog, ClosesAtOnceWhileItsPageIsNotReady)
{
    open();
    clickCloseButton();
    EXPECT_TRUE(waitUntilClosed());

    // A page that never reports is shown all the same, but has no say.
    open();
    EXPECT_TRUE(waitFor([&] { return page.view()->isVisible(); }));
    clickCloseButton();
    EXPECT_TRUE(waitUntilClosed());
}

TEST_F(NativeDialog, ShowsTheErrorPageAndCanStillBeClosed)
{
    // The service page cannot arrive from this domain, so show is used; open would wait for it in
    // vain.
    setDomain("fabelclientweb", ScriptedServer::refusingUrl());
    show();
    ASSERT_TRUE(waitFor([&] { return page.view()->isVisible(); }));
    EXPECT_TRUE(page.waitForPage("error.html"));
    clickCloseButton();
    EXPECT_TRUE(waitUntilClosed());
}

TEST_F(NativeDialog, DoesNotAskAPageThatHasFailedSinceItWasReady)
{
    openReadyPage();
    page.view()->load(ScriptedServer::refusingUrl());
    ASSERT_TRUE(page.waitForPage("error.html"));
    clickCloseButton();
    EXPECT_TRUE(waitUntilClosed());

    // A browser failure must clear the ready state too, even though no other page is loaded.
    openReadyPage();
    emit page.view()->browserException(1);
    clickCloseButton();
    EXPECT_TRUE(waitUntilClosed());
}

TEST_F(NativeDialog, AsksOnlyADocumentThatHasSaidItIsReady)
{
    server.on("GET /mindline-to-ppt/v1/*", html());
    openReadyPage();
    page.view()->load(server.url("/mindline-to-ppt/v1/next"));
    ASSERT_TRUE(page.waitForPage("/v1/next"));
    // The new document has a fresh window, so the callback must be installed and readiness
    // reported again.
    page.listen("closeWindowBtnClicked");
    page.call("webLoadFinish");
    clickCloseButton();
    page.waitForCallback("closeWindowBtnClicked");
    ASSERT_TRUE(dialog && dialog->isVisible());

    // This one says nothing, and would not hear the button either.
    page.view()->load(server.url("/mindline-to-ppt/v1/last"));
    ASSERT_TRUE(page.waitForPage("/v1/last"));
    clickCloseButton();
    EXPECT_TRUE(waitUntilClosed());
}

TEST_F(NativeDialog, ClosesOnEscapeAlone)
{
    openReadyPage();
    for (const Qt::KeyboardModifier modifier :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        pressOnPage(Qt::Key_Escape, modifier);
        ASSERT_TRUE(dialog && dialog->isVisible()) << modifier;
        // The dialog is still there, so the key is released before the next press.
        QTest::keyRelease(dialog->windowHandle(), Qt::Key_Escape, modifier);
    }
    pressOnPage(Qt::Key_Escape);
    EXPECT_TRUE(waitUntilClosed());
}

TEST_F(NativeDialog, FollowsTheCursorFromThePagesCallUntilTheRelease)
{
    openReadyPage();
    const QPoint start = dialog->pos();
    const QPoint grip(100, 100);
    const auto moveCursorBy = [&](const QPoint &distance) {
        // The window moves while it is dragged, so the cursor's place in it is worked out anew for
        // each move.
        QCursor::setPos(QCursor::pos() + distance);
        QTest::mouseMove(dialog->windowHandle(), dialog->mapFromGlobal(QCursor::pos()));
    };
    QCursor::setPos(dialog->mapToGlobal(grip));
    drainEvents();

    page.call("dragDialog"); // Too late: the button is up.
    QTest::mousePress(dialog->windowHandle(), Qt::LeftButton, {}, grip);
    moveCursorBy({5, 5});
    EXPECT_EQ(dialog->pos(), start);

    page.call("dragDialog");
    moveCursorBy({30, 10});
    // The moves add up: 30 - 5 = 25 across and 10 + 10 = 20 down.
    moveCursorBy({-5, 10});
    EXPECT_EQ(dialog->pos(), start + QPoint(25, 20));

    QTest::mouseRelease(dialog->windowHandle(), Qt::LeftButton, {}, grip);
    // The release ended the drag; a new press moves nothing until the page calls again.
    QTest::mousePress(dialog->windowHandle(), Qt::LeftButton, {}, grip);
    moveCursorBy({5, 5});
    EXPECT_EQ(dialog->pos(), start + QPoint(25, 20));
}

} // namespace
