/*
 * Tests the functions that pages get for HTTP requests, the account cookie and the payment dialog,
 * and the local storage behind its own class. Two scripted servers take part: the account cookie
 * belongs with "server" and must not reach "foreign". A test checks both sides, what the page was
 * told and what the servers recorded.
 */
#include "tests/webkit/webkittest.h"

#include <tsulite/web/kxcommonwebdialog.h>

namespace {

class CommonApi : public WebKitTest
{
protected:
    void SetUp() override { open(server.url("/page")); }
};

TEST_F(CommonApi, PostsAFormAndAnswersThroughTheCallback)
{
    server.on("POST /form", json(R"({"ok": 1})"));
    page.listen("onReply");
    // One header value holds a line break and one cookie value a semicolon. Either would add an
    // entry of its own if it were passed on as it is.
    page.call("httpPost", {{"url", server.url("/form")},
                           {"callback", "onReply"},
                           {"data", object(R"({"a&b": "c=d +", "n": 2, "list": [1]})")},
                           {"header", object(R"({"X-Good": "1", "X-Bad": "1\r\nX-Forged: 1"})")},
                           {"cookie", object(R"({"mine": "1", "bad": "1; forged=1"})")}});

    EXPECT_EQ(page.waitForCallback("onReply")["result"],
              object(R"({"error_code": "no_error", "network_error_code": 0, "data": {"ok": 1}})"));
    const HttpRequest request = server.requests("POST /form").value(0);
    // Pairs follow the sorted keys of QJsonObject, not the order above. Names and values are
    // percent-encoded, a space becomes %20 and the list goes as its JSON text.
    EXPECT_EQ(request.body, "a%26b=c%3Dd%20%2B&list=%5B1%5D&n=2");
    // The exact comparison shows that the bad cookie is dropped whole and not cut off at its
    // semicolon.
    EXPECT_EQ(request.headers["cookie"], accountCookie() + "; mine=1");
    EXPECT_EQ(request.headers["x-good"], "1");
    EXPECT_FALSE(request.headers.contains("x-forged"));
}

TEST_F(CommonApi, KeepsTheAccountFromOtherOriginsAndFromRestrictedPages)
{
    // The first request goes to the account's own server and is led away from there, so the cookie
    // has to be dropped on the way.
    server.on("GET /away", redirectTo(foreign.url("/redirected")));
    page.call("httpGet", {{"url", server.url("/away")}});
    page.call("httpGet", {{"url", foreign.url("/direct")}});
    // Without any recorded request the loop below would pass without checking a thing.
    ASSERT_FALSE(foreign.requests().isEmpty());
    for (const HttpRequest &request : foreign.requests())
        EXPECT_FALSE(request.headers.contains("cookie")) << qPrintable(request.path);

    EXPECT_EQ(page.call("getUserInfoCookie")["cookie"], accountCookie());
    open(foreign.url("/page"));
    EXPECT_EQ(page.call("getUserInfoCookie")["cookie"], "");

    // The restricted request goes to the account's own server, so a missing cookie can only be due
    // to the page it comes from.
    api->setRestrictionLevel(1);
    page.call("httpGet", {{"url", server.url("/restricted")}});
    ASSERT_EQ(server.requests("GET /restricted").size(), 1);
    EXPECT_FALSE(server.requests("GET /restricted")[0].headers.contains("cookie"));
}

TEST_F(CommonApi, ReportsRequestsThatFail)
{
    // Nothing opens this gate, so /slow gets no reply and the timeout of 50 has to end the
    // request.
    const Gate never;
    server.on("GET /slow", heldBy(never, json("{}")));
    server.on("GET /broken", json("{}", 500));
    const auto errorOf = [this](const QJsonObject &args) {
        return page.call("httpGet", args)["result"]["error_code"];
    };
    // A reply with status 500 counts as a network error, just like a refused connection.
    EXPECT_EQ(errorOf({{"url", server.url("/broken")}}), "network_error");
    EXPECT_EQ(errorOf({{"url", ScriptedServer::refusingUrl()}}), "network_error");
    EXPECT_EQ(errorOf({{"url", server.url("/slow")}, {"timeout", 50}}), "timeout");
    // A file address is turned down as a call, in callstatus, and not reported as a failed
    // request.
    EXPECT_EQ(page.call("httpGet", {{"url", "file://" + writeFile("a.txt", "a")}})["callstatus"],
              "error");
}

TEST_F(CommonApi, ShowsAPaymentPageInADialog)
{
    EXPECT_EQ(page.call("openFabelUnifyPayDlg", {{"url", "file:///"}})["callstatus"], "error");
    page.call("openFabelUnifyPayDlg", {{"url", foreign.url("/page")}});

    EXPECT_TRUE(PageDriver(shown<tsulite::KxCommonWebDialog>()).waitForPage(foreign.url("/page")));
    // The single entry also shows that the file address was refused before it reached the shell.
    EXPECT_EQ(shellCalls("openFabelUnifyPayDlg"),
              (QList{QJsonObject{{"url", foreign.url("/page")}}}));
}

using LocalStorage = SuiteTest;

TEST_F(LocalStorage, KeepsKeysApartAndValuesIntact)
{
    // "a" is also the start of "a/b", so deleting the one must not take the other along. The
    // values carry quotes, a comma, a leading @ and a line end, which a text format might treat
    // specially.
    for (const char *key : {"a", "a/b", "c"})
        tsulite::KxLocalStorage().webStorageSet(key, QString("@x, \"%1\"\n").arg(key));
    // The list holds an empty and an unknown key as well, and neither may disturb the rest.
    tsulite::KxLocalStorage().webStorageBatchDel("a,,missing");

    QStringList keys;
    QStringList values;
    QStringList stamps;
    // The deleted "a" is left out of all the lists and not returned as an empty entry, so index 1
    // is "a/b" in each of them.
    tsulite::KxLocalStorage().webStorageBatchGet("c,a,a/b", keys, values, stamps);
    EXPECT_THAT(keys, testing::ElementsAre("c", "a/b"));
    EXPECT_THAT(values, testing::ElementsAre("@x, \"c\"\n", "@x, \"a/b\"\n"));
    EXPECT_GT(stamps.value(1).toLongLong(), 0);
}

} // namespace
