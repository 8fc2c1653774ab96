/*
 * Drives the main window as a user would, through clicks, context menus and addresses, and
 * compares the tab bar with short strings such as "New a* b". Pages come from open(), and the
 * helpers find a page's own window first, so they also work once a page has moved to another one.
 * A window closed by closeAllPages() is followed by a new one at the next use of window() or
 * open(), which several tests use to start afresh. Objects that may go during a test are held in
 * QPointer, and waitFor() covers those that go later.
 */
#include "tests/shell/samplepages.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <vireohost/pages/kvireoquelmpage.h>
#include <zeb/profile.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

using Type = KVireoPluginWidget;

class Window : public ShellTest
{
protected:
    void click(const char *name) { window()->findChild<QAbstractButton *>(name)->click(); }

    static QTabBar *barOf(const KVireoPage *page)
    {
        return page->mainWindow()->findChild<QTabBar *>("tabBar");
    }

    static int indexOf(const KVireoPage *page)
    {
        // Asks for the index at each use, as pinning, moving and closing shift the tabs.
        return page->mainWindow()->tabBar()->indexOf(page->initialSubPage()->getTab());
    }

    static void clickTabButton(const KVireoPage *page)
    {
        QTest::mouseClick(barOf(page)->tabButton(indexOf(page), QTabBar::RightSide),
                          Qt::LeftButton);
    }

    /// Picks from the menu that is open. False when that does not offer the text.
    static bool pick(const QString &text)
    {
        // The text has to match the action's exactly, doubled ampersands included. Whether it is
        // offered is settled while the menu is open; the action runs after the menu has closed,
        // because it may destroy pages or the whole window.
        QMenu *menu = shown<QMenu>();
        const QList<QAction *> actions = menu->actions();
        const auto found = std::ranges::find(actions, text, &QAction::text);
        const bool isOffered = found != actions.end() && (*found)->isEnabled();
        menu->close();
        if (isOffered)
            (*found)->trigger();
        return isOffered;
    }

    static bool pickForTab(const KVireoPage *page, const QString &text)
    {
        // The position is in the tab bar's coordinates. sendEvent() returns before pick() looks
        // for the menu, so the menu has to open without waiting in a loop of its own.
        QContextMenuEvent event(QContextMenuEvent::Mouse,
                                barOf(page)->tabRect(indexOf(page)).center());
        QApplication::sendEvent(barOf(page), &event);
        return pick(text);
    }
};

TEST_F(Window, OpensOnlyWellFormedAddressesOfKnownPages)
{
    // Decoding happens once: %20 gives a space, %C3%A9 gives é, and %2541 gives %41 rather than a
    // further decoded A.
    EXPECT_EQ(open("a%20%C3%A9%2541")->ids, (QStringList{"a é%41", "5"}));
    // The page looks the group up.
    ASSERT_TRUE(window()->openAddress("plugin://pageSketchery_Flow?7&"));
    EXPECT_EQ(qobject_cast<SamplePage *>(window()->centralArea()->currentPage())->ids,
              (QStringList{"7", ""}));
    // Each of these breaks one rule: a missing or empty id, a missing or third parameter, an
    // encoded ampersand inside the id, a trailing newline, a broken escape, another scheme, or a
    // page name other than the sample's.
    for (const char *address :
         {"", "plugin://pageSketchery_Flow", "plugin://pageSketchery_Flow?7",
          "plugin://pageSketchery_Flow?&5", "plugin://pageSketchery_Flow?&",
          "plugin://pageSketchery_Flow?7&5&3", "plugin://pageSketchery_Flow?7%268&5",
          "plugin://pageSketchery_Flow?7&5\n", "plugin://pageSketchery_Flow?%zz&5",
          "http://pageSketchery_Flow?7&5", "plugin://pageScrivo?7&5",
          "plugin://pageSketchery_Mind?7&5"})
        EXPECT_FALSE(window()->openAddress(address)) << address;
    // The New page and the two opened above; the refused addresses have added nothing.
    EXPECT_EQ(window()->centralArea()->pages().size(), 3);
}

TEST_F(Window, ReturnsToTheTabThatWasCurrentBefore)
{
    const QPointer<SamplePage> a = open("a");
    open("b");
    SamplePage *c = open("c");
    // Index 1 is a, since New stands at 0. The order of use is now a, c, b from the latest back,
    // and the closings below walk along it.
    QTest::mouseClick(barOf(a), Qt::LeftButton, {}, barOf(a)->tabRect(1).center() - QPoint(20, 0));
    EXPECT_EQ(tabs(), "New a* b c");
    EXPECT_EQ(window()->windowTitle(), "a - Vireo");

    clickTabButton(a);
    EXPECT_EQ(tabs(), "New b c*");
    // The tab is gone at once, but the page itself is destroyed later.
    EXPECT_TRUE(waitFor([&] { return !a; }));
    // Deleting a page outright has to remove its tab and choose the next one just as closing does.
    delete c;
    EXPECT_EQ(tabs(), "New b*");

    // Posted, so it reaches b's page only in drainEvents(). By then b's tab goes, and New, which
    // refuses to close, is left.
    QApplication::postEvent(window()->centralArea()->currentPage(),
                            new QEvent(QEvent::Type(33070)));
    drainEvents();
    EXPECT_FALSE(window()->tabBar()->tabAt(0)->subPage()->close());
    EXPECT_EQ(tabs(), "New*");
}

TEST_F(Window, SendsAPageOneCloseEventWhicheverWayItCloses)
{
    struct Counter : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds 1 for a close event and 0 for others. Returning false lets the event travel on
            // to the page.
            count += event->type() == QEvent::Close;
            return false;
        }
        int count = 0;
    } counter;
    const auto watched = [&] {
        SamplePage *page = open("a");
        page->installEventFilter(&counter);
        return page;
    };

    SamplePage *page = watched();
    // Closing through the tab leaves the page alive for the moment, so the next two calls still
    // have an object to act on and must not send a second event.
    page->initialSubPage()->close();
    page->doClose();
    page->close();
    EXPECT_EQ(counter.count, 1);

    // The comma makes the lambda record a failure and then return false. closeAllPages() has to
    // close the page without asking, which brings the count from 1 to 2.
    watched()->mayClose = [] { return ADD_FAILURE() << "has asked", false; };
    app->closeAllPages();
    EXPECT_EQ(counter.count, 2);
    EXPECT_TRUE(app->mainWindows().isEmpty());
}

TEST_F(Window, KeepsPinnedTabsInFrontAndOpen)
{
    open("a");
    SamplePage *b = open("b");
    SamplePage *c = open("c");
    EXPECT_TRUE(pickForTab(b, "Pin tab"));
    // c is at index 3 and is asked to go to the very front, but it stops behind New and the pinned
    // b.
    window()->tabBar()->moveTab(3, 0);
    EXPECT_EQ(tabs(), "New b c* a");

    // A pinned tab does not offer Close, and closing the others spares it. With a gone nothing is
    // left to close, so the second "Close other tabs" is not offered.
    EXPECT_FALSE(pickForTab(b, "Close"));
    EXPECT_TRUE(pickForTab(c, "Close other tabs"));
    EXPECT_EQ(tabs(), "New b c*");
    EXPECT_FALSE(pickForTab(c, "Close other tabs"));

    // On a pinned tab the button unpins instead of closing, which is why b can still be closed
    // from its menu afterwards.
    clickTabButton(b);
    EXPECT_TRUE(pickForTab(b, "Close"));
    EXPECT_EQ(tabs(), "New c*");
}

TEST_F(Window, GivesATabsPlaceToTheNextOneWithoutLosingItsPage)
{
    const SamplePage *a = open("a");
    open("b");
    // Both tabs are looked up before the loop starts, so changing the first cannot alter which one
    // comes second.
    for (KVireoTab *tab : {a->initialSubPage()->getTab(), window()->tabBar()->tabAt(0)}) {
        tab->setAllowReAttachSubwindow(true);
        tab->reAttachSubPage(nullptr);
    }
    open("c");
    open("d");
    // c lands in front of a instead of at the end, while a and New still have tabs; d is then
    // appended as usual.
    EXPECT_EQ(tabs(), "New c a b d*");
}

TEST_F(Window, MovesAPageToAWindowOfItsOwnAndBack)
{
    SamplePage *page = open("a");
    EXPECT_TRUE(pickForTab(page, "Move to new window"));
    // Taken before the page moves back, since the page then names another window. The pointer
    // shows when the emptied window is destroyed.
    const QPointer<KVireoMainWindow> own = page->mainWindow();
    EXPECT_EQ(own->headerbarType(), KVireoMainWindow::StandAloneHeaderbar);
    EXPECT_EQ(tabs(own) + " | " + tabs(), "a* | New*");

    EXPECT_TRUE(pickForTab(page, "Move to main window"));
    EXPECT_TRUE(waitFor([&] { return !own; }));
    EXPECT_EQ(tabs(), "New a*");
    EXPECT_EQ(app->mainWindows(), QList{window()});
}

TEST_F(Window, BringsWorkAreaItemsBackInALaterWindow)
{
    SamplePage *page = open("a");
    EXPECT_TRUE(pickForTab(page, "Add to work area"));
    // Renamed after it was added, so the work area has to follow the title. The menu doubles the
    // ampersand, as a single one would mark a shortcut.
    page->initialSubPage()->setWindowTitle("R&D");
    app->closeAllPages();

    click("workAreaButton");
    EXPECT_TRUE(pick("R&&D"));
    // The title is a again because it comes from the restored ids and not from the name in the
    // work area.
    EXPECT_EQ(tabs(), "New a*");

    EXPECT_TRUE(pickForTab(window()->centralArea()->currentPage(), "Remove from work area"));
    click("workAreaButton");
    EXPECT_FALSE(pick("R&&D"));
}

TEST_F(Window, StaysOpenWhileATabRefusesToClose)
{
    open("a");
    SamplePage *b = open("b");
    open("c");
    b->mayClose = [] { return false; };
    // c has closed by the time b refuses. It stays closed, and a is left as it was.
    EXPECT_FALSE(window()->close());
    EXPECT_EQ(tabs(), "New a b*");

    b->mayClose = [] { return true; };
    EXPECT_TRUE(window()->close());
    EXPECT_TRUE(waitFor([&] { return app->mainWindows().isEmpty(); }));
}

TEST_F(Window, SurvivesWhateverIsDestroyedWhileATabIsAsking)
{
    const std::function<void(SamplePage *)> closings[] = {
        clickTabButton,
        [](SamplePage *page) { pickForTab(page, "Close"); },
        [this](SamplePage *) { pickForTab(open("c"), "Close other tabs"); },
        [this](SamplePage *) { window()->close(); },
    };
    // Each round opens its own a and b and pairs one way of closing with one extent of
    // destruction: both pages, or everything.
    for (const auto &close : closings) {
        for (const bool isWholeWindow : {false, true}) {
            SamplePage *a = open("a");
            const QPointer<SamplePage> b = open("b");
            // Captures by reference, which holds because the question is asked within this round.
            // It deletes the page that is being asked about and still answers true, so the code
            // that asked goes on with its page gone.
            b->mayClose = [&] {
                if (isWholeWindow)
                    app->closeAllPages();
                else
                    qDeleteAll(QList<SamplePage *>{a, b});
                return true;
            };
            close(b);
            EXPECT_FALSE(b);
            app->closeAllPages();
        }
    }
}

TEST_F(Window, LeavesNoObjectBehindWhenTabsComeAndGo)
{
    const auto objectsAfter = [this](int cycles) {
        for (int i = 0; i < cycles; ++i)
            pickForTab(open("a"), "Close");
        drainEvents();
        return window()->findChildren<QObject *>().size() + app->findChildren<QObject *>().size()
               + QApplication::allWidgets().size();
    };
    // Two cycles first, so that what is built once and kept is already counted. After that even
    // one object left per cycle would raise the total by 200.
    const int warm = objectsAfter(2);
    EXPECT_EQ(objectsAfter(200), warm);
}

TEST_F(Window, SwitchesTheSkinAndSignsOutAndIn)
{
    const auto headerLightness = [this] {
        // Lightness runs from 0 to 255, so the two limits tell a light header from a dark one
        // without fixing its exact colour.
        return window()->menuWidget()->grab().toImage().pixelColor(400, 2).lightness();
    };
    EXPECT_GT(headerLightness(), 200);
    click("skinButton");
    EXPECT_LT(headerLightness(), 60);

    // Signing out comes first because the test starts signed in.
    for (const auto &[text, isSignedIn] : {std::pair{"Sign out", false}, {"Sign in", true}}) {
        click("accountButton");
        EXPECT_TRUE(pick(text));
        EXPECT_EQ(profileValue("account.ini", "account/loggedin").toBool(), isSignedIn);
    }
}

TEST_F(Window, BuildsEachEmbeddedViewWhenItIsFirstShown)
{
    EXPECT_TRUE(
        waitFor([&] { return window()->findChild<QLabel *>("missingViewNotice")->isVisible(); }));
    // The window built without any view has to go, so that the next one is created after the items
    // below are registered.
    app->closeAllPages();

    const SampleItem<SampleView> flowItem(Type::SketcheryFlowWidget);
    const SampleItem<SampleView> mindItem(Type::SketcheryMindWidget);
    SamplePage *page = open("a");
    drainEvents();
    // The page a covers the New page, so its view has not been needed yet; closing a brings it up.
    EXPECT_EQ(window()->findChild<SampleView *>(), nullptr);

    page->doClose();
    ASSERT_TRUE(waitFor([] { return shown<SampleView>(); }));
    SampleView *flow = shown<SampleView>();
    click("mindMapsButton");
    SampleView *mind = shown<SampleView>();
    EXPECT_EQ(mind->clicks, QList<int>{29});

    open("a");
    emit mind->jumpToNewDocSpecificTab("tabFlow", "{}");
    drainEvents();
    EXPECT_EQ(tabs(), "New* a");
    // The same object as before: the jump shows the flow view again instead of building another.
    EXPECT_EQ(shown<SampleView>(), flow);
    // Brought up twice, first when a closed and then by the jump, hence two entries and two
    // activations.
    EXPECT_EQ(flow->clicks, (QList<int>{28, 28}));
    EXPECT_EQ(flow->activations, 2);
}

TEST_F(Window, ReplacesAViewThatHasGivenUpWhenTheUserIsBack)
{
    const SampleItem<SampleView> item(Type::SketcheryFlowWidget);
    // Called for its effect: the window is created once the item is registered.
    window();
    ASSERT_TRUE(waitFor([] { return shown<SampleView>(); }));
    const QPointer<SampleView> first = shown<SampleView>();
    emit first->openSketcheryFile("7");

    app->getAccountSDK()->logout();
    app->getAccountSDK()->login({});
    // Waits for both halves, the old view destroyed and another one shown, because they need not
    // happen together.
    EXPECT_TRUE(waitFor([&] { return !first && shown<SampleView>(); }));
}

TEST_F(Window, OpensEachDocumentOnceInThePageOfItsApplication)
{
    const QString deck = writeFile("Plan.pptx", "PK");
    const QString sheet = writeFile("Costs.csv", "1,2");
    window();
    // The deck is opened a second time to show that its tab is made current again rather than
    // doubled.
    for (const QString &path : {deck, sheet, deck})
        EXPECT_TRUE(app->openDocument(path));
    EXPECT_FALSE(app->openDocument(scratchPath("missing.docx")));
    EXPECT_EQ(tabs(), "New Plan.pptx* Costs.csv");
    EXPECT_EQ(window()->centralArea()->currentPage()->widgetType(), Type::Slidra);
    EXPECT_NE(window()->centralArea()->pageByType(Type::Tabra), nullptr);

    click("openOnDesktopButton");
    // The desktop gets the document of the current page, once; the sheet is not passed along.
    EXPECT_TRUE(waitFor([&] { return desktopOpened() == QStringList{deck}; }));
}

TEST_F(Window, NeitherLogsNorShowsASecret)
{
    KVireoCentralArea *area = window()->centralArea();
    qobject_cast<KVireoQuelmPage *>(area->addPage(Type::Scrivo, {}, {}))
        ->notifyAppcenterMsg(
            {{"fileId", "7"},
             {"encryptedSession", "s3cret"},
             {"Cookie", "a=s3cret"},
             {"url",
              "http://a/?encrypted_session=s3cret&b=1&Ticket=s3cret&x-sign=s3cret#token=s3cret"}});
    // Called by name through the meta-object, so the name and the argument types have to match at
    // run time.
    QMetaObject::invokeMethod(
        area->addPage(Type::Fabel, {}, {}), "commonFabelPageShowDetail", Q_ARG(QString, "detail"),
        Q_ARG(QString, R"({"users": [{"session": "s3cret"}], "signature": "s3cret"})"));

    // Secret fields keep their names and lose their values. In the address every parameter is
    // emptied, even the harmless b=1, and so is the fragment.
    EXPECT_EQ(shellCalls("notifyAppcenterMsg"), QList{object(R"json({"fileId": "7",
        "encryptedSession": "(withheld)", "Cookie": "(withheld)",
        "url": "http://a/?encrypted_session=&b=&Ticket=&x-sign=#token="})json")});
    EXPECT_EQ(shellCalls("commonFabelPageShowDetail").size(), 1);
    for (const QFileInfo &log : QDir(zeb::profile::path("logs")).entryInfoList(QDir::Files))
        EXPECT_FALSE(readFile(log.filePath()).contains("s3cret")) << qPrintable(log.fileName());
    for (const QTreeWidget *list : area->findChildren<QTreeWidget *>()) {
        EXPECT_EQ(list->topLevelItemCount(), 2);
        // Searches column 1 of the top-level rows for the secret anywhere in the text.
        EXPECT_TRUE(list->findItems("s3cret", Qt::MatchContains, 1).isEmpty());
    }
}

} // namespace
