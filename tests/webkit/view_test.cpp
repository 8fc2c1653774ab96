/*
 * Tests the web view widget: the signals for loads and titles, skin, input, opened windows, moving
 * between windows, cleaning up and the common widget around it. Many tests connect lambdas that
 * collect signals in local lists, then compare the whole list so that a surplus signal fails too.
 * A Gate holds back a reply where a load has to be caught half way.
 */
#include "tests/webkit/webkittest.h"

#include <tsulite/lite/kskin.h>
#include <tsulite/web/kxcommonwebwidget.h>
#include <windows.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <csignal>

namespace {

using View = WebKitTest;

// Works only for a container whose web view is a QWebEngineView, as the cast gives null for
// anything else.
QWebEnginePage *enginePage(const KxWebViewContainer *view)
{
    return qobject_cast<QWebEngineView *>(view->getWebView())->page();
}

TEST_F(View, ReportsTheOutcomeOfEachLoadThatIsNotReplaced)
{
    const Gate gate;
    server.on("GET /slow", heldBy(gate, html()));
    // Lets the document begin without letting it finish, so that it can be replaced after its
    // address has already taken effect.
    server.on("GET /half", heldBy(gate, html("<p>" + QByteArray(9000, 'x')), 8000));
    server.on("GET /broken", json("{}", 500));
    QList<bool> outcomes;
    QObject::connect(view, &KxWebViewContainer::loadFinished, [&](bool ok) { outcomes << ok; });
    // Loads the address and returns all outcomes reported up to then. The extra evaluate is a
    // round trip that gives a surplus signal time to arrive, and exchange empties the list for the
    // next load.
    const auto outcomesOf = [&](const QString &url) {
        view->load(url);
        EXPECT_TRUE(waitFor([&] { return !outcomes.isEmpty(); })) << qPrintable(url);
        page.evaluate("0");
        return std::exchange(outcomes, {});
    };

    view->load(server.url("/slow"));
    // Replaces a load that the server has seen but not answered. Only the outcome of /page may be
    // reported, with no false for /slow before it.
    ASSERT_TRUE(waitFor([this] { return !server.requests("GET /slow").isEmpty(); }));
    EXPECT_EQ(outcomesOf(server.url("/page")), QList{true});
    EXPECT_EQ(outcomesOf(ScriptedServer::refusingUrl()), QList{false});
    // A page that arrives with status 500 still counts as a failed load.
    EXPECT_EQ(outcomesOf(server.url("/broken")), QList{false});

    view->load(server.url("/half"));
    ASSERT_TRUE(page.waitUntil("location.pathname === '/half'"));
    EXPECT_EQ(outcomesOf(server.url("/page2")), QList{true});

    // Here the first load is replaced at once, before anything is known about it.
    view->load(server.url("/page3"));
    EXPECT_EQ(outcomesOf(server.url("/page4")), QList{true});
}

TEST_F(View, NeverPassesAnAddressOffAsTheTitle)
{
    server.on("GET /away", redirectTo(foreign.url("/page")));
    server.on("GET /titled", html("<title>Plan</title>"));
    QStringList titles;
    QObject::connect(view, &KxWebViewContainer::titleChanged,
                     [&](const QString &title) { titles << title; });
    view->load(server.url("/away?session=secret"));
    ASSERT_TRUE(page.waitForPage("/page"));
    open(server.url("/titled?session=secret"));

    // Once "Plan" is in, titles from the earlier load would be in the list too. An address may
    // carry a session in its query, so even one stray entry is a failure.
    ASSERT_TRUE(waitFor([&] { return titles.contains("Plan"); }));
    EXPECT_THAT(titles, testing::ElementsAre("Plan"));
}

TEST_F(View, FollowsTheSkinFromThePagesFirstScript)
{
    server.on("GET /page*", html("<script>first = document.documentElement.dataset.skin</script>"));
    open(server.url("/page"));
    EXPECT_EQ(page.evaluate("first"), "light");

    // The open document has to follow the switch without a reload. Lightness runs from 0 to 255,
    // so below 100 means a dark background behind the page.
    KSkin::instance()->setDarkSkin(true);
    EXPECT_EQ(page.evaluate("document.documentElement.dataset.skin"), "dark");
    EXPECT_LT(enginePage(view)->backgroundColor().lightness(), 100);
    navigate(server.url("/page2"));
    EXPECT_EQ(page.evaluate("first"), "dark");
}

TEST_F(View, OffersKeysAndTheMouseToItsOwnerBeforeThePage)
{
    open(server.url("/page"));
    page.evaluate("typed = ''; onkeydown = event => typed += event.key; 0");
    // Claims the A key as handled and leaves every other key to the page.
    QObject::connect(
        view, &KxWebViewContainer::cefKeyEvent,
        [](Qt::KeyboardModifiers, int key, bool, bool &handled) { handled = key == Qt::Key_A; });
    QList<QPair<uint, quint64>> messages;
    QObject::connect(view, &KxWebViewContainer::winMessage, [&](qint64, uint message, quint64 key) {
        // Leaves out mouse moves, whose number is not what the test is about.
        if (message != WM_MOUSEMOVE)
            messages << qMakePair(message, key);
    });

    // Qt WebEngine takes its input in the focus proxy of the view, so events sent to the view
    // itself would miss it.
    QWidget *input = view->getWebView()->focusProxy();
    QTest::mouseClick(input, Qt::LeftButton);
    QTest::keyClick(input, Qt::Key_A);
    QTest::keyClick(input, Qt::Key_Escape);

    ASSERT_TRUE(page.waitUntil("typed"));
    EXPECT_EQ(page.evaluate("typed"), "Escape");
    // The A key is missing here as well as in the page: once claimed, it goes no further.
    EXPECT_EQ(messages, (QList<QPair<uint, quint64>>{{WM_LBUTTONUP, 0}, {WM_KEYDOWN, VK_ESCAPE}}));
}

TEST_F(View, HandsAnOpenedWindowToTheFactorysViewBeforeItsFirstCall)
{
    // Gives each new view the widget "home" as parent, which is where the driver below looks for
    // it.
    struct Factory : IWebViewContainerFactory
    {
        KxWebViewContainer *createWebViewContainer() override
        {
            return new KxWebViewContainer(&home);
        }
        QWidget home;
    } factory;
    server.on("GET /popup", html("<script>vireo.call('echo', {a: 1}).then(r => a = r.a)</script>"));
    open(server.url("/page"));
    view->setPopupPolicy({true, true, &factory});
    // The script object is set inside this signal, which has to come before the popup's first
    // script makes its call.
    QObject::connect(view, &KxWebViewContainer::popupOpened,
                     [](KxWebViewContainer *popup) { popup->setJsObject(new ProbeApi(popup)); });
    // With noopener the new window has no link back to the page that opened it, and must still end
    // up in a view of the factory.
    for (const char *features : {"", "noopener"}) {
        page.evaluate(QString("void open('/popup', '_blank', '%1')").arg(features));
        PageDriver popup(&factory.home);
        ASSERT_TRUE(popup.waitUntil("window.a === 1")) << features;

        QSignalSpy closing(popup.view(), &KxWebViewContainer::closeRequested);
        popup.evaluate("close()");
        EXPECT_TRUE(waitFor([&] { return !closing.isEmpty(); })) << features;
        // close() only asks for the view to go. Deleting it here leaves "home" empty, so the
        // driver of the next round finds the new popup.
        delete popup.view();
    }
}

TEST_F(View, KeepsItsPageWhenItMovesToAnotherWindow)
{
    open(server.url("/page"));
    const int ticket = page.start("keep");
    ASSERT_TRUE(waitFor([this] { return !api->kept.isEmpty(); }));

    // Lives on the heap so that it can be destroyed before the test ends, when the view has
    // already moved to the second window.
    auto first = std::make_unique<QWidget>();
    QWidget second;
    for (QWidget *window : {first.get(), &second}) {
        view->setParent(window);
        // Qt hides a widget when its parent changes, so it has to be shown again after each move.
        view->show();
        window->show();
        drainEvents();
    }
    first.reset();

    // Answers a call made before the moves, which works only if the document was not loaded again.
    publish(api->kept[0], 1);
    EXPECT_EQ(page.answer(ticket)["n"], 1);
}

TEST_F(View, LeavesNothingWithTheProfileOrTheApplication)
{
    const QWebEngineProfile *profile = enginePage(view)->profile();
    // The inner block destroys the view, with one call still open, before anything is counted.
    // drainEvents then lets deferred deletions finish.
    const auto countAfterOneView = [&] {
        {
            KxWebViewContainer other(nullptr);
            other.setJsObject(new ProbeApi(&other));
            other.show();
            other.load(server.url("/page"));
            PageDriver driver(&other);
            EXPECT_TRUE(driver.waitForPage("/page"));
            driver.start("keep");
            driver.call("echo");
        }
        drainEvents();
        return app->findChildren<QObject *>().size() + profile->findChildren<QObject *>().size()
               + QApplication::allWidgets().size();
    };
    // The first round may create objects that are made once and stay, so only the second is
    // compared with it.
    const int warm = countAfterOneView();
    EXPECT_EQ(countAfterOneView(), warm);
}

TEST_F(View, ThatIsNeverDeletedDoesNotOutliveTheProfile)
{
    open(server.url("/page"));
    // Clears the pointer without deleting the view, so the fixture's destructor has nothing to
    // delete and the view is left over.
    view.clear();
    // Qt WebEngine prints this warning when a profile is destroyed before its pages, so the
    // handler stays installed after the test body.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        EXPECT_FALSE(message.contains("Release of profile"));
    });
}

TEST_F(View, OfTheCommonWidgetWaitsForItsPageAndSaysWhenThatHasDied)
{
    const Gate gate;
    server.on("GET /slow", heldBy(gate, html()));
    tsulite::KxCommonWebWidget widget;
    widget.init(server.url("/slow"), "demo", true, 0);
    widget.show();
    KxWebViewContainer *container = widget.webViewContainer();
    EXPECT_FALSE(container->isVisible());

    // The gate is const here, so a copy is opened; copies share their state and the held reply
    // goes out.
    Gate(gate).open();
    ASSERT_TRUE(waitFor([&] { return container->isVisible(); }));
    EXPECT_EQ(PageDriver(container).call("common.skin.getSkinColorConfig")["skin"], "light");

    const auto renderer = pid_t(enginePage(container)->renderProcessPid());
    // A process id of 0 would make kill signal the whole process group, the test itself included.
    ASSERT_GT(renderer, 0);
    kill(renderer, SIGKILL);
    ASSERT_TRUE(waitFor([] { return shown<QPushButton>(); }));
    QSignalSpy dismissed(container, &KxWebViewContainer::closeExceptionWebPage);
    shown<QPushButton>()->click();
    EXPECT_EQ(dismissed.size(), 1);

    container->reload();
    PageDriver revived(container);
    // The address is the same as before the crash, so the test first waits for a new renderer
    // process and only then for the page.
    ASSERT_TRUE(waitFor([&] { return enginePage(container)->renderProcessPid() > 0; }));
    ASSERT_TRUE(revived.waitForPage("/slow"));
    EXPECT_EQ(revived.call("common.skin.getSkinColorConfig")["skin"], "light");
    EXPECT_FALSE(shown<QPushButton>());
}

} // namespace
