#include "tests/shell/samplepages.h"

#include <tsulite/app/kaccountsdkproxy.h>

namespace {

class Browser : public ShellTest
{
protected:
    Browser()
    {
        server.on("GET /help", html("<title>Help</title>"));
        server.on("GET /untitled", html());
    }

    PageDriver browse(const QString &url)
    {
        app->browsingService()->openUrlInNewWindow(url, window(), true, {});
        PageDriver page(window()->centralArea()->currentPage());
        EXPECT_TRUE(page.waitForPage(url));
        return page;
    }

    bool waitForTabs(const QString &expected)
    {
        return waitFor([&] { return tabs() == expected; });
    }
};

TEST_F(Browser, ShowsTitlesAndTurnsPopUpsIntoTabsThatCanCloseThemselves)
{
    PageDriver opener = browse(server.url("/untitled?encrypted_session=s3cret"));
    opener.evaluate("void (popup = window.open('/help'))");
    EXPECT_TRUE(waitForTabs("New 127.0.0.1 Help*")) << qPrintable(tabs());

    opener.evaluate("popup.close()");
    EXPECT_TRUE(waitForTabs("New 127.0.0.1*"));
    opener.start("closeDialog");
    EXPECT_TRUE(waitForTabs("New*"));
}

TEST_F(Browser, OpensAddressesAndSignsInForItsScript)
{
    PageDriver page = browse(server.url("/help"));
    const auto open = [&](const QString &url) {
        return page.call("common.util.innerOpenUrl", {{"url", url}})["callstatus"].toString();
    };
    for (const char *url : {"", "file:///etc/passwd", "javascript:1", "plugin://pageScrivo?a&b"})
        EXPECT_EQ(open(url), "error") << url;
    EXPECT_EQ(open("plugin://pageSketchery_Flow?7&5"), "ok");
    EXPECT_EQ(open(server.url("/help")), "ok");
    EXPECT_TRUE(waitForTabs("New Help 7 Help*"));

    // At each change of the account the page comes again, for the next account.
    page.markPage();
    setProfileValue("account.ini", "account/loggedin", false);
    ASSERT_TRUE(page.waitForAnotherPage("/help"));
    page.markPage();
    page.start("common.account.login");
    ASSERT_TRUE(page.waitForAnotherPage("/help"));
    EXPECT_TRUE(app->getAccountSDK()->getAccount({})->isLoggedIn());
}

TEST_F(Browser, GivesAForeignSiteNoScriptObject)
{
    ScriptedServer foreign;
    foreign.on("GET /", html());
    EXPECT_EQ(browse(foreign.url("/")).call("common.account.login"), PageDriver::kRejected);
}

TEST_F(Browser, KeepsItsContentInAnotherWindow)
{
    PageDriver page = browse(server.url("/help"));
    page.evaluate("typed = 'unsaved'");
    auto *other = new KVireoMainWindow(KVireoMainWindow::StandAloneHeaderbar);
    other->show();
    other->centralArea()->adoptPage(window()->centralArea()->currentPage());

    EXPECT_EQ(page.evaluate("typed"), "unsaved");
    page.call("common.util.innerOpenUrl", {{"url", "plugin://pageSketchery_Flow?7&5"}});
    EXPECT_EQ(tabs(other), "Help 7*");
}

TEST_F(Browser, BuildsNothingForAPageOrCreatorThatIsAlreadyGone)
{
    window()
        ->centralArea()
        ->addBrowserPage(server.url("/help"), true, KVireoPluginWidget::Browser, nullptr, {}, {})
        ->doClose();
    {
        KVireoBrowserCreator creator;
        CreateVireoBrowserWidget(window(), &creator, KxWebViewContainer::Chromium, {}, {}, 0);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(window()->findChild<KVireoBrowserWidgetBase *>(), nullptr);
}

} // namespace
