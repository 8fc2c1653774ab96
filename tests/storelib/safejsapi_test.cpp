#include "tests/storelib/storepagetest.h"

#include <tsulite/script/kxpagelimits.h>

#include <QNetworkReply>

namespace {

constexpr char kEmptyInterface[] = R"({"callstatus": "error", "errormsg": "empty interface"})";

using SafeJsApi = StorePageTest;

TEST_F(SafeJsApi, SendsNothingForWhatItRefuses)
{
    window();
    openSafePage();
    server.on("* /api", json("[1]"));
    const QJsonValue illegal = parsed(
        R"({"callstatus": "error", "errormsg": "parameter of 'url' is empty or is not legal"})");
    for (const QString &url : QStringList{"", "file:///etc/passwd", "javascript:1", "http:///api",
                                          server.url("/api").replace("http", "ftp")}) {
        SCOPED_TRACE(qPrintable(url));
        EXPECT_EQ(page.call("httpGet", {{"url", url}}), illegal);
        EXPECT_EQ(page.call("httpPost", {{"url", url}}), illegal);
        EXPECT_TRUE(page.call("navigateOnNewWidget", {{"url", url}}).isNull());
        EXPECT_TRUE(page.call("openFabelUnifyPayDlg", {{"url", url}}).isNull());
    }
    const QJsonObject legal{{"url", server.url("/api")}};
    for (const char *method :
         {"httpDelete", "checkNetworkUrl", "nuboOpenVipAutoLoginUrl", "navigateOnNewCefWidget"})
        EXPECT_EQ(page.call(method, legal), parsed(kEmptyInterface)) << method;
    for (const char *method : {"ssePost", "openLocalPath", "login"})
        EXPECT_EQ(page.call(method, legal), PageDriver::kRejected) << method;

    EXPECT_EQ(replyTo("httpGet", legal)["result"]["data"], parsed("[1]"));
    EXPECT_EQ(replyTo("httpPost", legal)["result"]["data"], parsed("[1]"));
    EXPECT_EQ(server.requests("* /api").size(), 2);
    for (const char *method : {"navigateOnNewWidget", "openFabelUnifyPayDlg"}) {
        page.call(method, {{"url", server.url("/store")}});
        EXPECT_EQ(shellCalls(method).size(), 1) << method;
    }
}

// The answer is parsed as JSON whenever it can be, so the limit is that of a JSON body.
TEST_F(SafeJsApi, FailsAnEndlessReplyAndClosesItsConnection)
{
    openSafePage();
    EndlessServer endless;
    for (const char *method : {"httpGet", "httpPost"}) {
        SCOPED_TRACE(method);
        const QJsonValue answer = replyTo(method, {{"url", endless.url("/endless")}})["result"];
        EXPECT_EQ(answer["error_code"], "network_error");
        EXPECT_EQ(answer["network_error_code"], QNetworkReply::UnknownContentError);
        EXPECT_EQ(answer["data"], "");
        EXPECT_TRUE(waitFor([&endless] { return endless.openConnections() == 0; }));
    }
}

// A small body that unpacks to much is stopped at the limit as it is decoded, not once it is held.
TEST_F(SafeJsApi, FailsAPackedReplyAtItsLimitWithoutHoldingWhatItUnpacksTo)
{
    constexpr double kMostGrowthMiB = 96;
    openSafePage();
    server.on("* /packed", gzipBomb(scratchPath(), 512 << 20));
    const double before = peakMemoryMiB();
    for (const char *method : {"httpGet", "httpPost"}) {
        SCOPED_TRACE(method);
        const QJsonValue answer = replyTo(method, {{"url", server.url("/packed")}})["result"];
        EXPECT_EQ(answer["error_code"], "network_error");
        EXPECT_EQ(answer["network_error_code"], QNetworkReply::UnknownContentError);
        EXPECT_EQ(answer["data"], "");
    }
    EXPECT_LT(peakMemoryMiB() - before, kMostGrowthMiB + kAllocatorSlackMiB);
    server.on("GET /api", json("[1]"));
    EXPECT_EQ(replyTo("httpGet", {{"url", server.url("/api")}})["result"]["data"], parsed("[1]"));
}

// A page's headers go to the origin that it named, and not on to where that redirects.
TEST_F(SafeJsApi, SendsAPagesHeadersToNoOtherOrigin)
{
    openSafePage();
    ScriptedServer named;
    ScriptedServer foreign;
    named.on("GET /away", redirectTo(foreign.url("/there")));
    foreign.on("GET /there", json("[1]"));
    const QJsonObject headers{{"Authorization", "Bearer secret"}, {"token", "t1"}, {"X-Page", "p"}};

    const QJsonValue answer =
        replyTo("httpGet", {{"url", named.url("/away")}, {"header", headers}})["result"];
    EXPECT_EQ(answer["data"], parsed("[1]"));
    const HttpRequest first = named.requests().value(0);
    const HttpRequest elsewhere = foreign.requests().value(0);
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        const QString name = it.key().toLower();
        EXPECT_EQ(first.headers.value(name), it->toString()) << qPrintable(name);
        EXPECT_FALSE(elsewhere.headers.contains(name)) << qPrintable(name);
    }
}

TEST_F(SafeJsApi, RefusesAtOnceARequestBeyondWhatAPageMayHaveInFlight)
{
    openSafePage();
    Gate held;
    server.on("GET /held", heldBy(held, json("[1]")));
    page.listen("held");
    for (int request = 0; request < tsulite::kMostPageRequests; ++request)
        page.start("httpGet", {{"url", server.url("/held")}, {"callback", "held"}});

    const QJsonValue refused = page.call("httpGet", {{"url", server.url("/held")}})["result"];
    EXPECT_EQ(refused["error_code"], "network_error");
    EXPECT_EQ(refused["network_error_code"], QNetworkReply::OperationCanceledError);
    EXPECT_EQ(refused["data"], "the page has 32 requests open already");

    held.open();
    ASSERT_FALSE(page.waitForCallback("held", tsulite::kMostPageRequests - 1).isNull());
    EXPECT_EQ(page.call("httpGet", {{"url", server.url("/held")}})["result"]["data"],
              parsed("[1]"));
}

// Each reply keeps to its own limit, and together they would pass the page's.
TEST_F(SafeJsApi, FailsTheReplyThatWouldTakeThePageBeyondWhatItMayHold)
{
    openSafePage();
    const qint64 limit = tsulite::maxReplySize("json");
    const qint64 part = limit - 4096;
    const int requests = int(tsulite::maxPageReplyData() / part) + 1;
    Gate rest;
    server.on("GET /large", heldBy(rest, bytes(QByteArray(part + 1, ' ')), part));
    for (int request = 0; request < requests; ++request)
        page.start("httpGet", {{"url", server.url("/large")}, {"callback", "reply"}});

    const QJsonValue failed = nextReply()["result"];
    EXPECT_EQ(failed["error_code"], "network_error");
    EXPECT_EQ(failed["network_error_code"], QNetworkReply::UnknownContentError);
    server.on("GET /small", json("[1]"));
    EXPECT_EQ(page.call("httpGet", {{"url", server.url("/small")}})["result"]["data"],
              parsed("[1]"));
}

// Control characters take six times their length in a message, once quoted.
TEST_F(SafeJsApi, RejectsACallWhoseAnswerTheChannelCannotCarry)
{
    openSafePage();
    server.on("GET /controls", bytes(QByteArray(12 << 20, '\x01')));
    EXPECT_EQ(page.call("httpGet", {{"url", server.url("/controls")}}), PageDriver::kRejected);
    server.on("GET /text", bytes(QByteArray(12 << 20, 'x')));
    EXPECT_EQ(
        page.call("httpGet", {{"url", server.url("/text")}})["result"]["data"].toString().size(),
        12 << 20);
}

TEST_F(SafeJsApi, ClosesTheAccountAndOutlivesTheFullObject)
{
    auto full = std::make_unique<PosterPageApi>(nullptr, nullptr);
    openSafePage(full.get());
    for (const char *method : {"checkUserLogin", "getUserInfoCookie", "getUserLoginInfo"}) {
        safeApi->setRestrictionLevel(0);
        EXPECT_EQ(page.call(method)["callstatus"], "ok") << method;
        safeApi->setRestrictionLevel(2);
        EXPECT_EQ(page.call(method), parsed(kEmptyInterface)) << method;
    }

    int loads = 0;
    QObject::connect(safeApi, &KFabelSafeCommonJSAPI::webPageInitialed, [&loads] { ++loads; });
    page.call("webLoadFinish");
    EXPECT_EQ(loads, 1);

    page.call("registPushUIEventHandler", {{"handler", "onPush"}});
    EXPECT_EQ(full->hooks, QStringList{"push:onPush"});
    full.reset();
    expectAnswers({{"registPushUIEventHandler", R"({"handler": "onPush"})", "null"}});
}

} // namespace
