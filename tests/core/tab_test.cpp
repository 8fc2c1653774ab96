/*
 * Opens a diagram in the real host window, with its requests answered by scripted server replies,
 * and plays the editor page's part through PageDriver. The fixture prepares file 7 of group 5.
 * Tests open it, act on the tab or its menu, and then read the recorded shell calls, events or
 * page callbacks. Closing destroys the page only later, so tests wait for its pointer to become
 * null before they open another one or judge the result.
 */
#include "tests/support/addontest.h"

#include "core/pages/kvireosketcherysubpage.h"
#include "service/krenamedlg.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/tabs/kvireotabmenu.h>
#include <vireohost/window/kvireocentralarea.h>
#include <zeb/settings.h>

#include <QLineEdit>
#include <QTest>

namespace {

// The page and tab are held by guarded pointers because the tests destroy both and then look at
// the pointers.
class DiagramTab : public AddOnTest
{
protected:
    DiagramTab()
    {
        serveEmptyEditor();
        // The two dots in the name matter: the title must be "Plan v1.2", so only the last suffix
        // may be cut.
        server.on("GET /api/v3/groups/5/files/7", json(R"({"fname": "Plan v1.2.skf"})"));
        // Group and folder names are joined with a slash, so this reply must give the source
        // "Mine/Work".
        server.on("GET /api/v3/groups/5/files/7/path", json(R"({"result": "ok",
            "group_name": "Mine", "path": [{"folder_name": "Work"}]})"));
    }

    // Returns once the editor has loaded and the file name has arrived, as tests read the title
    // straight afterwards. A failing ASSERT here ends only this function, not the calling test.
    void open(const QString &openParam = {})
    {
        page = window()->centralArea()->addPage(KVireoPluginWidget::SketcheryMind, openParam, {});
        page->openDocuments({"7", "5"}, {}, KVireoPage::NoProxy, nullptr, {}, true);
        tab = qobject_cast<KVireoSketcherySubPage *>(page->initialSubPage());
        editor = PageDriver(page);
        ASSERT_TRUE(editor.waitForPage("file_id=7"));
        ASSERT_TRUE(waitFor([&] { return !tab->getSketcheryFileName().isEmpty(); }));
    }

    /// Picks the item with that text. False when the menu has none.
    bool pick(const QString &text)
    {
        // The menu is built anew for each pick, so it reflects the items and login state of that
        // moment.
        KVireoTabMenu menu(tab);
        tab->doAttachContextMenuActions(&menu);
        for (QAction *action : menu.actions()) {
            if (action->text() == text && action->isVisible()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    // Reports the file first and its menu items second, then starts listening so that a later
    // waitForCallback() can see what the tab sends back.
    void offerItems(const QString &fileId)
    {
        editor.call("webFileReady", {{"fileId", fileId}, {"groupId", "5"}, {"fileName", "Plan"}});
        editor.call("onMenuItemDataReady", object(R"({
            "DS_CopyLink": {"text": "Link", "isVisible": true},
            "DS_SendToMyDevice": {"text": "Send", "isVisible": true},
            "DS_HistoryVersion": {"text": "History", "isVisible": true},
            "DS_Print": {"text": "Print", "isVisible": true, "isNeedActive": true}})"));
        editor.listen("onMenuItemTriggered");
    }

    QPointer<KVireoPage> page;
    QPointer<KVireoSketcherySubPage> tab;
};

TEST_F(DiagramTab, ShowsItsDiagramAndBringsItBackLater)
{
    open();
    EXPECT_EQ(tab->windowTitle(), "Plan v1.2");
    EXPECT_TRUE(waitFor([&] { return tab->getSketcheryFileSrc() == "Mine/Work"; }));
    EXPECT_FALSE(tab->getTab()->icon().isNull());

    // The record must be taken while the tab is alive. After the close it alone carries the
    // diagram over to the new page.
    KVireoOpenRecord record;
    ASSERT_TRUE(tab->getWorkAreaRecoverItem(record));
    EXPECT_TRUE(tab->close());
    ASSERT_TRUE(waitFor([&] { return !page; }));

    page = window()->centralArea()->addPage(KVireoPluginWidget::SketcheryMind, {}, {});
    EXPECT_TRUE(page->openDocumentRecords({record}, KVireoPage::NoProxy, nullptr));
    // The title is expected before the wait for the editor page.
    EXPECT_EQ(page->initialSubPage()->windowTitle(), "Plan v1.2");
    EXPECT_TRUE(PageDriver(page).waitForPage("file_id=7"));
}

TEST_F(DiagramTab, RunsThePagesMenuItems)
{
    open();
    // With the id "0" the Link item can still be triggered, but no copyLink call may reach the
    // shell.
    offerItems("0");
    EXPECT_FALSE(pick("History"));
    EXPECT_TRUE(pick("Link"));
    EXPECT_TRUE(shellCalls("copyLink").isEmpty());

    offerItems("7");
    EXPECT_TRUE(pick("Link") && pick("Send"));
    EXPECT_EQ(shellCalls("copyLink").size(), 1);
    // The name sent is the "Plan" reported by the page, not the server's "Plan v1.2.skf".
    EXPECT_EQ(shellCalls("sendToDevice").value(0)["fileName"], "Plan");

    // Print is marked isNeedActive, so this page must be the current one again after another
    // address was opened.
    window()->openAddress("plugin://pageSketchery_Flow?8&5");
    EXPECT_TRUE(pick("Print"));
    EXPECT_EQ(editor.waitForCallback("onMenuItemTriggered")["id"], "DS_Print");
    EXPECT_EQ(window()->centralArea()->currentPage(), page);

    // Logged out, Send asks for a login instead. The sendToDevice count stays at the 1 from the
    // earlier pick.
    setProfileValue("account.ini", "account/loggedin", false);
    EXPECT_TRUE(pick("Send"));
    EXPECT_EQ(shellCalls("login").value(0)["bizSrc"], "sk_sendmydevice");
    EXPECT_EQ(shellCalls("sendToDevice").size(), 1);
}

TEST_F(DiagramTab, SharesThroughThePageWhenSendToDeviceIsOff)
{
    setProfileValue("config.ini", "features/PDFSendMyDevice", false);
    open();
    offerItems("7");
    EXPECT_TRUE(pick("Send"));
    // Send keeps its text in the menu, but choosing it is now passed to the page as DS_Share.
    EXPECT_EQ(editor.waitForCallback("onMenuItemTriggered")["id"], "DS_Share");
}

TEST_F(DiagramTab, TellsTheApplicationThatOpenedItOnceWhenItCloses)
{
    window()
        ->centralArea()
        ->addPage(KVireoPluginWidget::Tabra, {}, {})
        ->newDocument({}, {}, KVireoPage::NoProxy, nullptr, {});
    for (const bool enableUpdate : {true, false}) {
        zeb::KPluginsSettings().setValue("kvireosketchery/enableUpdate", enableUpdate);
        open(R"({"source": "tabra"})");
        EXPECT_TRUE(tab->close());
        ASSERT_TRUE(waitFor([&] { return !page; }));
    }
    const QList<QJsonObject> messages = shellCalls("notifyAppcenterMsg");
    // Two tabs were closed, one for each value of enableUpdate, and together they may give one
    // message, so one of the values silences it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]["commandId"], "InsertSketchery_Mind");
    EXPECT_EQ(messages[0]["fileId"], "7");
}

TEST_F(DiagramTab, GivesTheApplicationNoSessionOfThePreviousUser)
{
    window()
        ->centralArea()
        ->addPage(KVireoPluginWidget::Tabra, {}, {})
        ->newDocument({}, {}, KVireoPage::NoProxy, nullptr, {});
    open(R"({"source": "tabra"})");
    editor.call("sketcheryCheckLogined");
    // Makes sure that a session was held at all, otherwise the empty one at the end would prove
    // nothing.
    ASSERT_EQ(qobject_cast<KVireoSketcheryPage *>(page)->encryptedSession(), "the-session");

    // The refusal is in place before the user changes, so the new user's account request cannot
    // bring a session.
    server.on("GET /api/v3/editor/sketchery/account", json("", 401));
    setProfileValue("account.ini", "account/userid", "2002");
    emit app->getAccountSDK()->currentAccountChanged();
    ASSERT_TRUE(waitFor([&] { return events("fabel_sketchery_accounterror").size() == 2; }));
    EXPECT_TRUE(tab->close());
    ASSERT_TRUE(waitFor([&] { return !page; }));

    const QList<QJsonObject> messages = shellCalls("notifyAppcenterMsg");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]["encryptedSession"], "");
}

TEST_F(DiagramTab, OfANewDiagramStaysWhenTheSaveDialogIsDismissed)
{
    open(R"({"newPage": true})");
    QString offeredName;
    // The handler is set before close(), because the dialog opens and is answered inside that
    // call.
    whenShown<KRenameDlg>([&](KRenameDlg &dialog) {
        offeredName = dialog.findChild<QLineEdit *>()->text();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(tab->close());
    EXPECT_EQ(offeredName, "Plan v1.2");
    EXPECT_EQ(page->findChild<KRenameDlg *>(), nullptr);

    whenShown<KRenameDlg>([](KRenameDlg &dialog) { dialog.onLeftButtonClicked(); });
    editor.start("closeDialog");
    EXPECT_TRUE(waitFor([&] { return !page; }));
}

TEST_F(DiagramTab, SurvivesItsPageGoingAwayUnderTheSaveDialog)
{
    open(R"({"newPage": true})");
    // Deletes the page while close() is still waiting in the dialog, so close() has to return
    // although its own tab is gone.
    whenShown<KRenameDlg>([&](KRenameDlg &) { delete page; });
    tab->close();
    EXPECT_FALSE(tab);
}

} // namespace
