/*
 * Tests which documents may call the script object, receive its data, see injected globals or have
 * the account cookie sent along. Pages of "server" are meant to have access and pages of "foreign"
 * are not, unless native code loads them itself. So it matters how a test moves on: open and
 * view->load are native loads, while navigate lets the page change its own address. The last group
 * checks that local pages come only from the folder mapped for them.
 */
#include "tests/webkit/webkittest.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/web/scriptcore.h>

#include <QFile>

namespace {

using Integrity = WebKitTest;

// Releases the injector at once, so the script has to stay in force without it. Tests call this
// right after view->load, while the target is still on its way.
void inject(const QString &script, const QString &target)
{
    ITSUJSInjector *injector = tsulite::GetTSUJSCore()->createInjector();
    injector->inject("secret", script, target, "top", "false");
    injector->release();
}

TEST_F(Integrity, AForeignFrameHasNoWayIn)
{
    // The frame tries the port event, then the parent's own object, and reports which globals it
    // can see. Reaching into a parent of another origin throws, hence the empty catch.
    foreign.on("GET /frame", html(R"(<script>
        addEventListener("vireo-port", ({relatedTarget: port}) => {
            port.data = '1 ["keep", {}]';
            port.dispatchEvent(new Event("call"));
        });
        dispatchEvent(new Event("vireo-port-wanted"));
        try { top.vireo.call("keep"); } catch {}
        top.postMessage([typeof vireo, typeof qt, typeof secret].join(), "*");
    </script>)"));
    server.on("GET /host",
              html("<script>onmessage = e => window.found = e.data</script><iframe src="
                   + foreign.url("/frame").toUtf8() + "></iframe>"));
    // Does not use open, which would wait for the page and leave the injection too late for its
    // first script.
    view->load(server.url("/host"));
    inject("window.secret = 1", server.url("/host"));

    ASSERT_TRUE(page.waitUntil("window.found"));
    EXPECT_EQ(page.evaluate("found"), "undefined,undefined,undefined");
    // The host page itself must keep its access. This round trip also gives a call from the frame
    // time to arrive before kept is checked.
    EXPECT_EQ(page.call("echo", {{"a", 1}})["a"], 1);
    EXPECT_TRUE(api->kept.isEmpty());
}

TEST_F(Integrity, AForeignPageNeitherCallsNorReceives)
{
    // The page does get a port, since dispatchEvent runs its listeners before it returns. It then
    // replaces Array.prototype.includes and window.origin, so a check that relied on the page's
    // own globals would be fooled into taking it for "server".
    const QString hostile = R"(<script>
        overheard = [];
        addEventListener("vireo-port", event => (window.port = event.relatedTarget));
        dispatchEvent(new Event("vireo-port-wanted"));
        port.addEventListener("delivery", () => overheard.push(port.data));
        Array.prototype.includes = () => true;
        window.origin = "%1";
        port.data = "0 " + window.origin;
        port.dispatchEvent(new Event("call"));
    </script>)";
    foreign.on("GET /page", html(hostile.arg(server.url()).toUtf8()));
    open(server.url("/page"));
    inject("window.secret = 1", server.url("/page"));
    // Leaves a call of the first document open, to be answered when the foreign page has taken its
    // place.
    page.start("keep");
    ASSERT_TRUE(waitFor([this] { return !api->kept.isEmpty(); }));

    navigate(foreign.url("/page"));
    // Sends by four routes while the foreign page is shown: a late answer, a callback, a script
    // and an injection. None of them may leave a trace there.
    publish(api->kept[0], 1);
    api->callbackToJS("f", "1", false);
    view->executeJavaScript("window.secret = 2");
    inject("window.secret = 3", foreign.url("/page"));

    EXPECT_EQ(page.call("keep"), PageDriver::kRejected);
    EXPECT_EQ(api->kept.size(), 1);
    EXPECT_EQ(page.evaluate("[typeof secret, typeof qt, overheard.length].join()"),
              "undefined,undefined,1"); // The rejection.

    // Back on its own server the same view has access again, so the refusal belongs to the
    // document and not to the view.
    navigate(server.url("/page2"));
    view->executeJavaScript("window.secret = 4");
    EXPECT_EQ(page.call("echo", {{"a", 1}})["a"], 1);
    EXPECT_EQ(page.evaluate("secret"), 4);
}

// The view reports the address that it is heading for, while the old document still runs.
TEST_F(Integrity, AForeignPageGainsNothingFromALoadThatIsUnderWay)
{
    const Gate gate;
    server.on("GET /slow", heldBy(gate, html()));
    open(server.url("/page"));
    navigate(foreign.url("/page"));

    view->load(server.url("/slow"));
    inject("window.secret = 1", server.url("/slow"));
    // The request has reached the server but gets no reply, so the foreign document is still the
    // one running when the checks are made.
    ASSERT_TRUE(waitFor([this] { return !server.requests("GET /slow").isEmpty(); }));
    EXPECT_EQ(page.call("echo"), PageDriver::kRejected);
    EXPECT_EQ(page.evaluate("typeof secret"), "undefined");
}

TEST_F(Integrity, NativeCodeVouchesForWhatItLoadsButNotForWhereThatLeads)
{
    server.on("GET /away", redirectTo(foreign.url("/page")));
    // The native load names an address of "server", but the redirect ends on a foreign page, which
    // gains nothing from it.
    view->load(server.url("/away"));
    ASSERT_TRUE(page.waitForPage(foreign.url("/page")));
    EXPECT_EQ(page.call("echo"), PageDriver::kRejected);

    // The same foreign server has access when native code names the address itself.
    open(foreign.url("/page2"));
    EXPECT_EQ(page.call("echo"), QJsonObject());

    HttpReply sandboxed = html();
    // A sandbox without allow-same-origin gives the document an opaque origin, so it is refused
    // although it comes from "server".
    sandboxed.headers["Content-Security-Policy"] = "sandbox allow-scripts";
    server.on("GET /upload", sandboxed);
    navigate(server.url("/upload"));
    EXPECT_EQ(page.call("echo"), PageDriver::kRejected);
}

TEST_F(Integrity, ALateAnswerDoesNotSettleTheNextDocumentsCall)
{
    open(server.url("/page"));
    page.start("keep");
    navigate(server.url("/page2"));
    // Each document makes one kept call. If answers were matched by a number that restarts with
    // every page, the late 1 would settle this promise.
    const int ticket = page.start("keep");
    ASSERT_TRUE(waitFor([this] { return api->kept.size() == 2; }));

    publish(api->kept[0], 1);
    publish(api->kept[1], 2);
    EXPECT_EQ(page.answer(ticket)["n"], 2);
}

TEST_F(Integrity, GlobalsPrecedeTheScriptsOfTheirPageAndNoOther)
{
    // Records what the page's first script sees; String turns a missing global into the text
    // "undefined".
    server.on("GET /page*", html("<script>first = String(window.secret)</script>"));
    view->load(server.url("/page?x=1"));
    // The %1 has to arrive as it is, so the script may not pass through a place marker
    // replacement.
    inject("window.secret = 'a%1'", server.url("/page?x=1"));
    ASSERT_TRUE(page.waitForPage("/page"));
    EXPECT_EQ(page.evaluate("first"), "a%1");

    // Runs at once in the page that is already there, and after the reload it is "b" that precedes
    // the first script.
    inject("window.secret = 'b'", server.url("/page?x=1"));
    EXPECT_EQ(page.evaluate("secret"), "b");
    view->reload();
    EXPECT_TRUE(page.waitUntil("window.first === 'b'"));

    navigate(server.url("/page2"));
    EXPECT_EQ(page.evaluate("first"), "undefined");
}

using AccountCookie = WebKitTest;

// Waits for the request and returns its cookie header, empty if it had none. It reads the first
// request for the path, so a test should use a fresh path for each check.
QString cookieSentTo(const ScriptedServer &to, const QString &path)
{
    EXPECT_TRUE(waitFor([&] { return !to.requests("GET " + path).isEmpty(); })) << qPrintable(path);
    return to.requests("GET " + path).value(0).headers.value("cookie");
}

TEST_F(AccountCookie, ReachesTheNamedServicesFromTheFirstRequestAndNobodyElse)
{
    server.on("GET /away", redirectTo(foreign.url("/page")));
    foreign.on("GET /back", redirectTo(server.url("/returned")));
    open(server.url("/page"));
    EXPECT_EQ(cookieSentTo(server, "/page"), accountCookie());
    // The server did get the cookie, but the page's own scripts must not be able to read it.
    EXPECT_EQ(page.evaluate("document.cookie"), "");

    // /image goes straight to the foreign server. /back starts there and is redirected to
    // "server", where the cookie has to be present again.
    page.evaluate(QString("for (const path of ['/image', '/back']) new Image().src = '%1' + path")
                      .arg(foreign.url()));
    EXPECT_EQ(cookieSentTo(foreign, "/image"), "");
    EXPECT_EQ(cookieSentTo(server, "/returned"), accountCookie());

    // A WebSocket opens with an HTTP GET request, so its handshake shows up among the recorded
    // requests.
    page.evaluate("void new WebSocket(`ws://${location.host}/socket`)");
    EXPECT_EQ(cookieSentTo(server, "/socket"), accountCookie());

    view->load(server.url("/away"));
    EXPECT_EQ(cookieSentTo(foreign, "/page"), "");
}

TEST_F(AccountCookie, GoesWithASignOutAndComesBackWithASignIn)
{
    open(server.url("/page"));
    // A cookie made by the page itself, to show that signing out clears more than the account
    // cookie.
    page.evaluate("document.cookie = 'ofTheUser=1'");
    ASSERT_TRUE(page.waitUntil("document.cookie"));

    // The address stays the same across the reload, so only a mark set beforehand tells the new
    // document from the old one.
    page.markPage();
    app->getAccountSDK()->logout();
    ASSERT_TRUE(page.waitForAnotherPage("/page"));
    EXPECT_EQ(page.evaluate("document.cookie"), "");
    // Asks the server because the account cookie does not appear in document.cookie, where its
    // absence would prove nothing.
    page.evaluate("void fetch('/out')");
    EXPECT_EQ(cookieSentTo(server, "/out"), "");

    page.markPage();
    app->getAccountSDK()->login({});
    ASSERT_TRUE(page.waitForAnotherPage("/page"));
    page.evaluate("void fetch('/in')");
    EXPECT_EQ(cookieSentTo(server, "/in"), accountCookie());
}

TEST_F(AccountCookie, GoesWithItsPageEvenOneThatAsksBeforeItGoes)
{
    open(server.url("/page"));
    page.evaluate("document.body.innerHTML = '<button>b</button>'; addEventListener('beforeunload',"
                  " (event) => { event.preventDefault(); event.returnValue = 'stay'; })");
    page.click("button"); // Chromium asks only for a page that the user has touched.

    page.markPage();
    app->getAccountSDK()->logout();
    EXPECT_TRUE(page.waitForAnotherPage("/page"));
    // The page must go without a question on screen, which could hold up the sign-out.
    EXPECT_FALSE(QApplication::activeModalWidget());
}

using LocalPages = WebKitTest;

TEST_F(LocalPages, AreServedFromInsideTheirFolderOnly)
{
    // A module runs only if it is served with a JavaScript type, and the space in its name arrives
    // percent-encoded, so both have to work for fetchText to exist.
    writeFile("plugin/entry.html", "<script type=module src='js/a b.js'></script>");
    writeFile("plugin/js/a b.js", R"(window.fetchText = path => new Promise(resolve => {
        const request = new XMLHttpRequest;
        request.onloadend = () => resolve(request.responseText);
        request.open("GET", path);
        request.send();
    });)");
    writeFile("plugin/open.txt", "open");
    // The private folder begins with the name of the mapped one, so comparing paths by their start
    // would let it through. The link lies inside the folder but leads out of it.
    QFile::link(writeFile("plugin-private/key.txt", "private"), scratchPath("plugin/link.txt"));
    tsulite::GetLocalUrlConfigMgr()->addMapping("demo", scratchPath("plugin") + '/');
    // Mapped to the root, this name followed by the full path of the private file would lead to a
    // file that exists.
    tsulite::GetLocalUrlConfigMgr()->addMapping("absent", "/");

    open(server.url("/page"));
    navigate("vireolocal://suite/addons/demo/entry.html");
    EXPECT_EQ(page.evaluate("isSecureContext"), true);
    EXPECT_EQ(page.call("echo"), QJsonObject());

    // Seven paths are asked for, and a refused one adds empty text. The joined result is "open"
    // only if the first is served and the other six are not.
    page.evaluate(QString(R"(void Promise.all(["open.txt?v=1", "link.txt", "js", "missing",
        "..%2Fplugin-private%2Fkey.txt", "/addons/absent%1", "/addons/unmapped%1"].map(fetchText))
        .then(texts => window.served = texts.join("")))")
                      .replace("%1", scratchPath("plugin-private/key.txt")));
    ASSERT_TRUE(page.waitUntil("'served' in window"));
    EXPECT_EQ(page.evaluate("served"), "open");
}

} // namespace
