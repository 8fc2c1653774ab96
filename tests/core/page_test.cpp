/*
 * Opens diagram pages in the shell's window, and the embedded view in a plain host widget, while a
 * scripted server hands out the editor's addresses and pages. What a test mostly looks at is the
 * address that the web content ends up on, the requests that the server saw and the events that
 * were reported. `editor` drives one page at a time: the helpers that create a page or view point
 * it at the new one, and a test that gets its page by another way does so itself. Loading is
 * asynchronous, so checks on its outcome wait.
 */
#include "tests/support/addontest.h"

#include "core/pages/kvireobrowserpageloadingwidget.h"
#include "core/pages/kvireonewdocswaitingwidget.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/window/kvireocentralarea.h>
#include <zeb/settings.h>

#include <QLabel>
#include <QMovie>

namespace {

class DiagramPage : public AddOnTest
{
protected:
    // Set up before a test opens anything; a test that wants another answer replaces the route
    // with server.on.
    DiagramPage() { serveEmptyEditor(); }

    // Only creates the page. Loading starts when the test calls open or newDocument, which leaves
    // room to act on the page before. The cast relies on the widget type asked for here.
    KVireoSketcheryPage *addPage(const QString &openParam, const QVariantMap &params = {})
    {
        auto *page = static_cast<KVireoSketcheryPage *>(
            window()->centralArea()->addPage(KVireoPluginWidget::SketcheryMind, openParam, params));
        editor = PageDriver(page);
        return page;
    }

    // `ids` holds the file's id and then the group's: {"7", "5"} asks for file 7 in group 5.
    static void open(KVireoPage *page, const QStringList &ids)
    {
        page->openDocuments(ids, {}, KVireoPage::NoProxy, nullptr, {}, true);
    }

    QList<KVireoSketcheryPage *> diagramPages()
    {
        return window()->findChildren<KVireoSketcheryPage *>();
    }
};

TEST_F(DiagramPage, ReadsEachFormOfOpenParameter)
{
    // The text form is file, group and parent, split at "&"; a part after the third is ignored. A
    // missing parent becomes "0" there, but stays empty in the JSON form.
    const std::pair<const char *, QStringList> cases[] = {
        {"", {"", "", "0"}},
        {"7", {"7", "", "0"}},
        {"7&5", {"7", "5", "0"}},
        {"7&&3&ignored", {"7", "", "3"}},
        {R"({"fileid": "7"})", {"7", "", ""}},
        {R"({"fileid": "7", "groupid": "5", "parentid": "3"})", {"7", "5", "3"}},
    };
    for (const auto &[text, ids] : cases) {
        // A fresh page for each case, so that no id is left over from the one before.
        KVireoSketcheryPage page;
        page.parseOpenParam(text);
        EXPECT_EQ((QStringList{page.getInfo("fileId"), page.getInfo("groupId"), page.parentId()}),
                  ids)
            << text;
    }
}

TEST_F(DiagramPage, LoadsTheEditorOnceWithItsActionAndReportsThat)
{
    // "&", "=" and "%" would all break a query if the action were appended as it is.
    KVireoSketcheryPage *page =
        addPage(R"({"source": "tabra", "action": "a&b=100%", "newPage": false})");
    open(page, {"7", "5"});
    ASSERT_TRUE(editor.waitForPage("file_id=7"));

    // The page's own script decodes the query once, so equality means that the action was encoded
    // exactly once. Without encoding the result would be "a".
    EXPECT_EQ(editor.evaluate("new URLSearchParams(location.search).get('action')"), "a&b=100%");
    EXPECT_EQ(server.requests("GET /api/v3/editor/sketchery/7").size(), 1);
    // The whole list is compared, so a second report would fail the test too.
    EXPECT_EQ(events("mindandflow_open_frompicture"),
              QList{object(R"({"functiontype": "mind", "from": "tabra", "event": "succeed"})")});
    EXPECT_EQ(page->getInfo("canReName"), "0");
    EXPECT_TRUE(waitFor([] { return !shown<KVireoBrowserPageLoadingWidget>(); }));
}

TEST_F(DiagramPage, ShowsTheErrorPageWhenThereIsNoEditorAddress)
{
    server.on("GET /api/v3/editor/sketchery/7", json("{}", 500));
    server.on("GET /api/v3/editor/sketchery/8", json(R"({"result": "ok", "url": ""})"));

    // An error status is reported as "failed", a good reply with an empty address as "fail". The
    // events of both rounds add up, hence constLast.
    for (const auto &[fileId, outcome] : {std::pair{"7", "failed"}, {"8", "fail"}}) {
        open(addPage(R"({"source": "scrivo"})"), {fileId, "5"});
        EXPECT_TRUE(editor.waitForPage("/diagrams/error"));
        EXPECT_EQ(events("mindandflow_open_frompicture").constLast()["event"], outcome);
    }
}

TEST_F(DiagramPage, ShowsTheErrorPageWhenItsGroupCannotBeFound)
{
    constexpr char kPrivateGroup[] = "GET /api/groups/private";
    // An entry without a reply stands for a server that cannot be reached. It comes last because
    // it redirects the domain, which stays so until the test sets it back.
    const std::pair<const char *, std::optional<HttpReply>> lookups[] = {
        {"unavailable", json("Service Unavailable", 503)},
        {"no group", json(R"({"result": "ok"})")},
        {"refused", json(R"({"result": "userNotLogin", "msg": "Please sign in."})", 403)},
        {"no connection", std::nullopt}};
    // Counts up before use, so the rounds open files 8 to 11; a file that is already open would be
    // brought forward instead of loaded.
    int fileId = 7;
    for (const auto &[name, reply] : lookups) {
        SCOPED_TRACE(name);
        if (reply)
            server.on(kPrivateGroup, *reply);
        else
            setDomain("drive", ScriptedServer::refusingUrl());
        // As a desktop shortcut opens a diagram without its group.
        window()->openAddress(QString("plugin://pageSketchery_Mind?%1&").arg(++fileId));
        // The shell creates this page itself, so the driver has to be attached to the newest one
        // here.
        editor = PageDriver(diagramPages().constLast());
        EXPECT_TRUE(editor.waitForPage("/diagrams/error"));
    }
    // Without a group the editor's address must not even be asked for.
    EXPECT_TRUE(server.requests("GET /api/v3/*").isEmpty());

    // Once the lookup works again, the group that it finds has to show up in the request for the
    // editor.
    setDomain("drive", server.url());
    server.on(kPrivateGroup, json(R"({"result": "ok", "group": {"groupid": "5"}})"));
    openDiagram("plugin://pageSketchery_Mind?20&");
    EXPECT_THAT(server.requests("GET /api/v3/editor/sketchery/20").value(0).target.toStdString(),
                testing::EndsWith("groupid=5"));
}

TEST_F(DiagramPage, WithoutAFileLoadsTheListAndNamesItsSource)
{
    KVireoSketcheryPage *page = addPage({}, {{"source", "start page"}});
    page->newDocument({}, {}, KVireoPage::NoProxy, nullptr, {});
    EXPECT_TRUE(editor.waitForPage("/diagrams/mind?collect_source=start%20page"));
}

TEST_F(DiagramPage, TakesTheDebugAddressWithTheEditorsQuery)
{
    server.on("GET /debug", html());
    // The configured address has a query of its own, yet the test expects "file_id" right behind
    // the "?": the editor's query replaces it.
    zeb::KPluginsSettings().setValue("kvireosketchery/debug/edit_url", server.url("/debug?own=1"));
    KVireoSketcheryPage *page = addPage("7&5");
    page->newDocument({}, {}, KVireoPage::NoProxy, nullptr, {});
    EXPECT_TRUE(editor.waitForPage("/debug?file_id=7"));
}

TEST_F(DiagramPage, BringsAnOpenDiagramForwardInsteadOfOpeningItAgain)
{
    KVireoSketcheryPage *first = openDiagram();
    // Puts another page in front, so that the first can be current at the end only if it was
    // brought forward.
    openDiagram("plugin://pageSketchery_Flow?8&5");

    window()->openAddress("plugin://pageSketchery_Mind?7&5");
    EXPECT_TRUE(waitFor([&] { return diagramPages().size() == 2; }));
    EXPECT_EQ(window()->centralArea()->currentPage(), first);
}

TEST_F(DiagramPage, AsksForItsAddressAgainWhenTheAccountChanges)
{
    openDiagram();
    // The refusal is set after the diagram has loaded, so the error page can only come from a
    // second request, made on logout.
    server.on("GET /api/v3/editor/sketchery/7", json(R"({"result": "userNotLogin"})", 403));
    app->getAccountSDK()->logout();
    EXPECT_TRUE(editor.waitForPage("/diagrams/error"));
}

TEST_F(DiagramPage, ForgetsTheWebFileWhenItLoadsAgain)
{
    KVireoSketcheryPage *page = openDiagram();
    editor.call("webFileReady", {{"fileName", "Plan"}});
    EXPECT_EQ(page->getPageProperty("fileName"), "Plan");

    page->browserWidget()->reload();
    EXPECT_TRUE(waitFor([&] { return page->getPageProperty("fileName").isEmpty(); }));
}

TEST_F(DiagramPage, GivesWayToTheDiagramThatItHasCreated)
{
    server.on("POST */new_empty", json(R"({"id": 9, "storeid": "s"})"));
    // The QPointer turns null when the page is destroyed, which is how the test sees it go.
    const QPointer<KVireoSketcheryPage> creator = openDiagram();
    editor.start("newFile", {{"name", "Plan.skm"}});

    ASSERT_TRUE(waitFor([&] { return !creator; }));
    ASSERT_EQ(diagramPages().size(), 1);
    // The server's numeric id 9 arrives as the text "9".
    EXPECT_EQ(diagramPages()[0]->fileId(), "9");
    EXPECT_EQ(window()->centralArea()->currentPage(), diagramPages()[0]);
}

TEST_F(DiagramPage, OpensAWindowOfItsContentAsAPageWithABridge)
{
    server.on("GET /popup", html());
    openDiagram();
    // `void` makes the script yield undefined instead of the new window.
    editor.evaluate("void window.open('/popup')");

    ASSERT_TRUE(waitFor([&] { return diagramPages().size() == 2; }));
    EXPECT_EQ(diagramPages()[1]->widgetType(), KVireoPluginWidget::SketcheryMind);
    PageDriver popup(diagramPages()[1]);
    ASSERT_TRUE(popup.waitForPage("/popup"));
    // An answer proves that the new page has a working bridge, not just the right address.
    EXPECT_EQ(popup.call("isDarkSkin")["dark"], "false");
}

class EmbeddedView : public DiagramPage
{
protected:
    KVireoPluginWidget *create(const QVariant &entry = {})
    {
        // The entry has to be on the host before the view is created, as the view takes it from
        // there and clears it.
        host.setProperty("sketcheryfile", entry);
        KVireoPluginWidget *view =
            KVireoPluginWidgetFactory::item(KVireoPluginWidget::SketcheryMindWidget)->create(&host);
        view->resize(400, 300);
        // A child of a hidden window is never visible, so without this the later check that the
        // waiting widget is hidden would prove nothing.
        host.show();
        editor = PageDriver(view);
        return view;
    }

    QWidget host;
};

TEST_F(EmbeddedView, WaitsInTheSkinsColoursUntilItsScriptIsReady)
{
    const KVireoPluginWidget *view = create("autonew");
    EXPECT_FALSE(host.property("sketcheryfile").isValid());

    const auto *waiting = view->findChild<KVireoNewDocsWaitingWidget *>();
    // Switched after the view exists, so the waiting widget has to follow the change, not just
    // read the skin once.
    app->vireoSkin()->setDarkSkin(true);
    EXPECT_EQ(waiting->palette().color(QPalette::Window), QColor(0x2D2D2D));
    const QMovie *animation = waiting->findChild<QLabel *>()->movie();
    EXPECT_TRUE(animation->fileName().endsWith("-dark.gif"));
    EXPECT_EQ(animation->state(), QMovie::Running);

    ASSERT_TRUE(editor.waitForPage("/diagrams/mind?knewdocs2021=true&source=srmenu"));
    // The first call from the page's script is the sign that it is ready: the waiting widget hides
    // and its animation stops.
    editor.call("querySupportInterface");
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_EQ(animation->state(), QMovie::NotRunning);
}

TEST_F(EmbeddedView, HearsOnlyOfClicksOnItsOwnTab)
{
    KVireoPluginWidget *view = create();
    ASSERT_TRUE(editor.waitForPage("/diagrams/mind"));
    editor.listen("onClicked");
    editor.call("registPushHandler",
                {{"eventName", "onVireoNewDocsTabClicked"}, {"handler", "onClicked"}});

    // Two clicks of different type go in and one callback, without a payload, comes out.
    for (const int type : {28, 29})
        QMetaObject::invokeMethod(view, "onVireoNewDocsTabClicked", Q_ARG(int, type));
    EXPECT_TRUE(editor.waitForCallback("onClicked").isNull());
    EXPECT_EQ(editor.received("onClicked").size(), 1);
}

} // namespace
