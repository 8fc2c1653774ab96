/*
 * Asks the bridge to convert a diagram to slides and checks which dialog appears and which ids and
 * session its page is given. With the kwebmindconvertppt plugin in place the tests expect
 * KWebMindConvertPptDlg; once it is removed, they expect KMindConvertPptDlg. The fixture adds the
 * change of account that the two session tests share. Those tests first obtain the old user's
 * session through sketcheryCheckLogined, since without one nothing could be handed on by mistake.
 */
#include "tests/bridge/bridgetest.h"

#include "mindtoppt/kmindconvertpptdlg.h"
#include "mindtoppt/kwebmindconvertpptdlg.h"

class ConverterEntry : public BridgeTest
{
protected:
    /// Another user signs in through the host, whose session cannot be had. The editor then opens
    /// its diagram again.
    void signInAnotherUserWithoutASession()
    {
        // Set before the signal, so that a session request which the change starts already meets
        // the 401.
        server.on(kSessionRoute, json("", 401));
        editor.markPage();
        setProfileValue("account.ini", "account/userid", "2002");
        setProfileValue("account.ini", "account/cookie", "quelm_sid=next-user");
        emit app->getAccountSDK()->currentAccountChanged();
        // The count is over the whole test and exact. A failed ASSERT leaves this helper, not the
        // test that called it.
        ASSERT_TRUE(waitFor([&] { return events("fabel_sketchery_accounterror").size() == 2; }));
        ASSERT_TRUE(editor.waitForAnotherPage("/editor"));
    }
};

TEST_F(ConverterEntry, HandsTheLocalPageTheDiagramsOwnIdsAndKeepsOneDialog)
{
    KVireoSketcheryPage *page = openEditor();
    editor.call("sketcheryCheckLogined");
    // The fileId differs from the diagram's own 7 on purpose: the globals below must hold 7, while
    // sceneEntry passes through as given.
    const QJsonObject args = object(R"({"params": {"fileId": "other", "sceneEntry": "bar"}})");

    EXPECT_EQ(editor.call("openConvertToPptDlg", args),
              parsed(R"({"result": "ok", "message": "success"})"));
    ASSERT_TRUE(waitFor([] { return shown<KWebMindConvertPptDlg>(); }));
    PageDriver dialog(shown<KWebMindConvertPptDlg>());
    ASSERT_TRUE(dialog.waitForPage("entry.html"));
    EXPECT_EQ(dialog.evaluate("__SKETCHERY__"), parsed(R"({"sceneEntry": "bar", "fileId": "7",
        "groupId": "5", "parentId": "0", "userId": "1001", "encryptedSession": "the-session"})"));

    editor.call("openConvertToPptDlg", args);
    EXPECT_EQ(page->findChildren<KWebMindConvertPptDlg *>().size(), 1);
}

TEST_F(ConverterEntry, FallsBackToOneNativeDialogAndNeedsAPage)
{
    removePlugin("kwebmindconvertppt");
    // This view belongs to no diagram page. The call still answers ok, and the single dialog
    // counted at the end covers this call too.
    openView("5", window());
    EXPECT_EQ(editor.call("openConvertToPptDlg")["result"], "ok");

    openEditor();
    editor.call("openConvertToPptDlg");
    ASSERT_TRUE(waitFor([] { return shown<KMindConvertPptDlg>(); }));
    editor.call("openConvertToPptDlg");

    // allWidgets also lists hidden widgets, so a second dialog that was made but not shown would
    // count.
    const auto isDialog = [](QWidget *widget) { return widget->inherits("KMindConvertPptDlg"); };
    EXPECT_EQ(std::ranges::count_if(QApplication::allWidgets(), isDialog), 1);
}

TEST_F(ConverterEntry, NeverHandsTheNextUserThePreviousUsersSession)
{
    removePlugin("kfabelcorelite");
    removePlugin("kwebmindconvertppt");
    server.on("GET /mindline-to-ppt/v1/", html());
    openEditor();
    // An ASSERT, since an empty session at the end proves nothing unless the first user really had
    // one.
    ASSERT_EQ(editor.call("sketcheryCheckLogined")["encrypted_session"], "the-session");
    signInAnotherUserWithoutASession();

    editor.call("openConvertToPptDlg");
    ASSERT_TRUE(waitFor([] { return shown<KMindConvertPptDlg>(); }));
    PageDriver dialog(shown<KMindConvertPptDlg>());
    ASSERT_TRUE(dialog.waitForPage("/mindline-to-ppt/v1/"));
    const QJsonValue identity = dialog.call("getMindConvertPptInfo")["data"];
    EXPECT_EQ(identity["user_id"], "2002");
    EXPECT_EQ(identity["encryted_session"], "");
}

TEST_F(ConverterEntry, ReopensTheLocalPageWithoutThePreviousUsersSession)
{
    openEditor();
    editor.call("sketcheryCheckLogined");
    editor.call("openConvertToPptDlg");
    ASSERT_TRUE(waitFor([] { return shown<KWebMindConvertPptDlg>(); }));
    PageDriver dialog(shown<KWebMindConvertPptDlg>());
    ASSERT_TRUE(dialog.waitUntil("__SKETCHERY__.encryptedSession === 'the-session'"));

    // The page leaves at the change, and comes again; so it does when the editor opens it again.
    // Each time it is given its globals once it has loaded.
    const auto nextSession = [&dialog] {
        EXPECT_TRUE(dialog.waitForAnotherPage());
        // Waits for a string, since the expected value is the empty one, and a check for truth
        // would time out on it.
        EXPECT_TRUE(dialog.waitUntil("typeof window.__SKETCHERY__?.encryptedSession === 'string'"));
        return dialog.evaluate("__SKETCHERY__.encryptedSession");
    };
    dialog.markPage();
    signInAnotherUserWithoutASession();
    EXPECT_EQ(nextSession(), "");
    dialog.markPage();
    editor.call("openConvertToPptDlg");
    EXPECT_EQ(nextSession(), "");
}
