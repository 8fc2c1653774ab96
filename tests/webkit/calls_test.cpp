/*
 * Tests the calls that page scripts make with vireo.call and the callbacks that native code sends
 * back. SetUp opens a plain page; a test then starts calls on it and compares what the page
 * received. The "keep" method leaves its context in api->kept, so a test can answer it later,
 * answer it twice or drop it. The ticket from page.start ties such a late answer to its promise.
 * Other tests put their own code into api->onRun, which runs inside the "run" method.
 */
#include "tests/webkit/webkittest.h"

#include <tsulite/script/kxjsapieventhandler.h>

namespace {

class Calls : public WebKitTest
{
protected:
    void SetUp() override { open(server.url("/page")); }

    // Waits for the context to arrive before returning, so contexts are kept in the order of the
    // tickets: the second ticket belongs to kept[1].
    int startKept(const QJsonObject &args = {})
    {
        const int before = api->kept.size();
        const int ticket = page.start("keep", args);
        EXPECT_TRUE(waitFor([&] { return api->kept.size() > before; }));
        return ticket;
    }
};

TEST_F(Calls, WorkFromThePagesFirstScriptAndCarryAnyText)
{
    // This script runs while the document is still being parsed, well before the load has
    // finished.
    server.on("GET /early", html("<script>vireo.call('echo', {a: 1}).then(r => a = r.a)</script>"));
    open(server.url("/early"));
    EXPECT_TRUE(page.waitUntil("window.a === 1"));

    // The raw string leaves the escapes to the JSON parser. The text holds what could break a
    // script built by pasting: quotes, a backslash, line ends including U+2028, a closing script
    // tag and a %1 marker. The id is 2^53 - 1, the largest integer that JavaScript numbers count
    // up to exactly.
    QJsonObject args = object(R"({"text": "\"'\\\n\u2028</script>%1 思维 😀", "nul": "a\u0000b",
                                  "list": [1, 2.5, null, {"x": true}], "id": 9007199254740991})");
    // 2 << 20 makes 2,097,152 characters.
    args["large"] = QString(2 << 20, 'x');
    EXPECT_TRUE(page.call("echo", args) == args);
}

TEST_F(Calls, AreRejectedUnlessAScriptMethodServesThem)
{
    // JsonCpp throws when a text value is asked for an int, so "run" in the list below is a method
    // that fails with an exception.
    api->onRun = [](KxWebViewJSContext &) { Json::Value("text").asInt(); };
    // The explicit lengths 14 and 5 keep the trailing NUL in the name, so a comparison that stops
    // at the NUL would take them for real methods.
    for (const QString &name :
         {QString("missing"), QString(), QString("Echo"), QString("notAMethod"),
          QString("deleteLater"), QString::fromLatin1("deleteLater()\0", 14),
          QString::fromLatin1("echo\0", 5), QString("nobody.echo"), QString("common.event.echo"),
          QString("run")})
        EXPECT_EQ(page.call(name), PageDriver::kRejected) << qPrintable(name);

    // The argument is 1500 objects deep. Its refusal must stay with this one call, so an ordinary
    // echo follows.
    page.evaluate("let deep = {}; for (let i = 0; i < 1500; ++i) deep = {deep};"
                  "void vireo.call('echo', deep).catch(() => window.refused = true)");
    EXPECT_TRUE(page.waitUntil("window.refused"));
    EXPECT_EQ(page.call("echo", {{"a", 1}})["a"], 1);
}

TEST_F(Calls, AreSettledByTheFirstCopyToAnswerOrByTheLastToGo)
{
    const int answered = startKept();
    const int empty = startKept();
    const int dropped = startKept();
    EXPECT_TRUE(api->kept[0].isResultBase64());

    // The first answer wins: the promise gets 1 and the 2 is ignored.
    publish(api->kept[0], 1);
    publish(api->kept[0], 2);
    api->publishResult(api->kept[1]);
    // A default context belongs to no call, so publishing it must leave the third promise open.
    api->publishResult({});
    EXPECT_EQ(page.answer(answered), object(R"({"n": 1})"));
    EXPECT_EQ(page.answer(empty), QJsonObject());
    EXPECT_FALSE(page.isSettled(dropped));

    // Destroys the last copies of the third context, after which no answer can come and the
    // promise has to end without one.
    api->kept.clear();
    EXPECT_TRUE(page.answer(dropped).isNull());
}

TEST_F(Calls, SavedAsTextAnswerTheirPromiseWhileItIsOpenAndThenTheirCallback)
{
    page.listen("onDone");
    const int ticket = startKept({{"callback", "onDone"}});
    const QString saved = api->kept[0].toJson();

    KxWebViewJSContext context;
    EXPECT_FALSE(context.parse("garbage"));
    // The same saved text is parsed twice. The first round finds the promise open and settles it
    // with 1; the second finds it settled, so 2 goes to the onDone callback.
    for (const int number : {1, 2}) {
        ASSERT_TRUE(context.parse(saved));
        publish(context, number);
    }
    EXPECT_EQ(page.answer(ticket)["n"], 1);
    EXPECT_EQ(page.waitForCallback("onDone")["n"], 2);
}

TEST_F(Calls, AnswersAndCallbacksKeepTheirOrder)
{
    // Each call yields three numbers by three routes. For n = 0 the callback "note" brings 0, the
    // promise brings 1, and the context, parsed anew with noteAnswer as its callback, brings 2.
    api->onRun = [this](KxWebViewJSContext &context) {
        const int n = context.getValue("n").toInt();
        api->callbackToJS("note", QString::number(n), false);
        publish(context, n + 1);
        context.parse("run", "noteAnswer", {});
        context.result()["n"] = n + 2;
        api->publishResult(context);
    };
    // A hundred calls with n = 0, 3, up to 297 cover 0 to 299, so any overtaking shows up as a
    // number that differs from its index.
    page.evaluate("seen = []; note = n => seen.push(n); noteAnswer = ({n}) => note(n);"
                  "for (let n = 0; n < 300; n += 3) vireo.call('run', {n}).then(noteAnswer); 0");

    ASSERT_TRUE(page.waitUntil("seen.includes(299)"));
    EXPECT_EQ(page.evaluate("seen.length === 300 && seen.every((n, index) => n === index)"), true);
}

TEST_F(Calls, CallbacksAreLookedUpAndNeverEvaluated)
{
    page.listen("f");
    // Of the five sends three arrive: a null, the raw text untouched although it is not JSON, and
    // the parsed object. This first one names no function, and its text must not run as code.
    api->callbackToJS("window.hit = 1; f", "{}", false);
    api->callbackToJS("f", "(window.hit = 1)", false);
    api->callbackToJS("f", "", false);
    api->callbackToJSRaw("f", "{\"not\": parsed", true);
    api->callbackToJS("f", R"({"a": 1})", true);

    page.waitForCallback("f", 2);
    EXPECT_EQ(page.received("f"), parsed(R"([null, "{\"not\": parsed", {"a": 1}])"));
    EXPECT_EQ(page.evaluate("'hit' in window"), false);
}

TEST_F(Calls, ACallbackSentAsTheLoadFinishesArrives)
{
    server.on("GET /next", html("<script>function ready(n) { window.got = n; }</script>"));
    // Sends the callback from within the signal itself, the earliest moment at which a listener
    // learns that the load is over.
    QObject::connect(view, &KxWebViewContainer::loadFinished, api,
                     [this] { api->callbackToJS("ready", "7", false); });
    open(server.url("/next"));
    EXPECT_TRUE(page.waitUntil("window.got === 7"));
}

TEST_F(Calls, EventListenersHearOnceUntilTheyLeaveOrTheirDocumentDoes)
{
    const QJsonObject listener{{"eventName", "tick"}, {"handler", "f"}};
    // The echo comes last because its answer shows that an event pushed before it has had its
    // chance to arrive. Without it, a count of 0 would prove nothing.
    const auto heard = [this] {
        page.listen("f");
        api->eventHandler()->pushEvent("tick", "1");
        page.call("echo");
        return page.received("f").size();
    };
    page.call("common.event.addEventListener", listener);
    // Adding the same listener twice still gives one delivery per event.
    page.call("common.event.addEventListener", listener);
    EXPECT_EQ(heard(), 1);

    page.call("common.event.removeEventListener", listener);
    EXPECT_EQ(heard(), 0);

    page.call("common.event.addEventListener", listener);
    navigate(server.url("/page2"));
    EXPECT_EQ(heard(), 0);
}

TEST_F(Calls, GoOnWhileAMethodWaitsInAnEventLoop)
{
    // The inner page.call runs an event loop while "run" has not returned, so echo has to be
    // served in between.
    api->onRun = [this](KxWebViewJSContext &context) {
        context.result()["n"] = page.call("echo", {{"n", 5}})["n"].toInt();
    };
    EXPECT_EQ(page.call("run")["n"], 5);
}

TEST_F(Calls, SurviveTheEndOfTheViewInsideAMethod)
{
    KxWebViewJSContext outliving;
    // The view dies while its own method is on the stack, so everything after the wait runs
    // without it. The copied context outlives both the view and the script object.
    api->onRun = [&](KxWebViewJSContext &context) {
        outliving = context;
        view->deleteLater();
        EXPECT_TRUE(waitFor([this] { return !view; }));
        context.result()["late"] = true;
    };
    // One call is kept, one is running and one comes after it when the view goes.
    page.evaluate("vireo.call('keep'); vireo.call('run'); vireo.call('echo'); 0");

    ASSERT_TRUE(waitFor([this] { return !view; }));
    EXPECT_FALSE(api);
    KxWebViewAsynJSObject(nullptr).publishResult(outliving);
}

TEST_F(Calls, AreRejectedOnceTheScriptObjectIsGone)
{
    const int waiting = startKept();
    // Deletes the script object from within its own method. The running call and the waiting one
    // must both end, and a later call is rejected.
    api->onRun = [this](KxWebViewJSContext &) { delete api; };

    EXPECT_TRUE(page.call("run").isNull());
    EXPECT_TRUE(page.answer(waiting).isNull());
    EXPECT_EQ(page.call("echo"), PageDriver::kRejected);
}

} // namespace
