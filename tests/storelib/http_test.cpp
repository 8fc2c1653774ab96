/*
 * Drives the HTTP access classes, the cookie jar and a store page's script calls against local
 * servers that can hold, cut, damage or never end their replies. The lower tests build an access
 * object around a reply from a network manager and wait for a non-empty url() as the sign that it
 * is over. The page tests send a named call with JSON arguments to an open page, then check both
 * the answer the page gets and what reached the server. Gates set the order of events: a reply
 * behind a gate stays unfinished until the test opens it, so timeouts, account changes and limits
 * strike at a known moment. The limits are read from the program's own constants where it exposes
 * them, and the cases sit on either side of them.
 */
#include "storelib/http/kfabelpagecookiejar.h"
#include "storelib/http/khttpaccesssseventsaccess.h"
#include "tests/storelib/storepagetest.h"
#include "tests/support/rawserver.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/script/kxpagelimits.h>

#include <QtEndian>

namespace {

/// gzip has a compressor of its own, and puts ten bytes before its data and eight after it.
QByteArray withoutGzipFrame(const QByteArray &gzip)
{
    return gzip.mid(10).chopped(8);
}

// The -n option keeps a file name out of the gzip header, which would make it longer than the ten
// bytes cut off here.
QByteArray rawDeflate(const QByteArray &plain)
{
    return withoutGzipFrame(toolOutput("gzip", {"-n"}, plain));
}

// Builds the zlib form of deflate: two header bytes, the raw data, then the Adler-32 checksum of
// the plain text. The checksum is worked out here so that the expected value does not come from
// the code under test. For the single byte 97, low becomes 98 and high becomes 98, which gives the
// four bytes 00 62 00 62.
QByteArray wrappedDeflate(const QByteArray &plain)
{
    constexpr quint32 kAdlerModulus = 65521;
    quint32 low = 1;
    quint32 high = 0;
    // The bytes must be read as unsigned, or those from 128 up would count as negative where char
    // is signed. Reducing both sums at each step keeps them below 65521, so each fits its half of
    // the 32-bit result.
    for (const uchar byte : plain) {
        low = (low + byte) % kAdlerModulus;
        high = (high + low) % kAdlerModulus;
    }
    QByteArray checksum(4, 0);
    // zlib stores this checksum with its highest byte first, whatever the byte order of the
    // machine.
    qToBigEndian(high << 16 | low, checksum.data());
    return "\x78\x9c" + rawDeflate(plain) + checksum;
}

HttpReply encodedAs(const QByteArray &encoding, const QByteArray &body)
{
    return {200, body, "application/octet-stream", {{"Content-Encoding", encoding}}};
}

class HttpAccess : public SuiteTest
{
protected:
    // Asking for an encoding by hand turns off QtNetwork's own decompression. The body then
    // reaches the access object as it was sent, and inflating it is left to the code under test.
    QNetworkReply *get(const QString &url)
    {
        QNetworkRequest request(url);
        request.setRawHeader("Accept-Encoding", "deflate");
        return m_network.get(request);
    }

private:
    // A manager owns its replies. As a member of the fixture it outlives the access objects in a
    // test's body, which are destroyed first.
    QNetworkAccessManager m_network;
};

// HTTP's "deflate" is served both with and without the zlib wrapper, so both must inflate, and the
// encoding's name must match in any case. Another encoding and an empty body pass through as they
// are. Data that ends early, fails its checksum or is no deflate data at all must be an error and
// not a shorter success.
TEST_F(HttpAccess, InflatesWholeDeflateBodiesAndFailsTheRest)
{
    const QByteArray plain = toolOutput("seq", {"200000"});
    const QByteArray raw = rawDeflate(plain);
    const QByteArray wrapped = wrappedDeflate(plain);
    enum Outcome { Inflated, Untouched, Fails };
    const struct
    {
        const char *name;
        QByteArray encoding;
        QByteArray body;
        Outcome outcome;
    } cases[] = {
        {"wrapped", "deflate", wrapped, Inflated},
        {"raw", "DeFlate", raw, Inflated},
        {"another encoding", "br", wrapped, Untouched},
        {"empty", "deflate", "", Untouched},
        {"wrapped, cut short", "deflate", wrapped.left(wrapped.size() / 2), Fails},
        {"wrapped, no checksum", "deflate", wrapped.chopped(4), Fails},
        {"wrapped, wrong checksum", "deflate", wrapped.chopped(4) + "abcd", Fails},
        {"raw, cut short", "deflate", raw.left(raw.size() / 2), Fails},
        {"raw, last byte missing", "deflate", raw.chopped(1), Fails},
        {"not deflated", "deflate", "plain text", Fails},
    };
    for (const auto &[name, encoding, body, outcome] : cases) {
        server.on("GET /body", encodedAs(encoding, body));
        // The last argument is the time limit. It is long here so that it plays no part in the
        // outcome.
        KFabelCommonHttpAccess access(get(server.url("/body")), {}, "text", 60'000);
        access.start();
        ASSERT_TRUE(waitFor([&] { return !access.url().isEmpty(); }));
        EXPECT_EQ(access.hasError(), outcome == Fails) << name;
        EXPECT_EQ(access.errorCode(),
                  outcome == Fails ? QNetworkReply::ProtocolFailure : QNetworkReply::NoError)
            << name;
        // A failed body is handed over still compressed, not half inflated. Comparing inside
        // EXPECT_TRUE keeps more than a megabyte of text out of the message when the check fails.
        EXPECT_TRUE(access.responseData() == (outcome == Inflated ? plain : body)) << name;
    }
}

TEST(Inflation, StopsBeyondItsLimit)
{
    // The zeros are piped inside the shell, so the test itself handles just the small compressed
    // result.
    const auto zeros = [](int count) {
        const QString command = QString("head -c %1 /dev/zero | gzip -1n").arg(count);
        return withoutGzipFrame(toolOutput("sh", {"-c", command}));
    };
    // 16 MiB, or 16777216 bytes. One byte more must fail and leave the output empty, while exactly
    // this many must pass, so the limit itself is still allowed.
    constexpr int kLimit = 16 << 20;
    QByteArray out;
    EXPECT_FALSE(KFabelCommonHttpAccess::inflateDeflate(zeros(kLimit + 1), out, kLimit));
    EXPECT_EQ(out.size(), 0);
    EXPECT_TRUE(KFabelCommonHttpAccess::inflateDeflate(zeros(kLimit), out, kLimit));
    EXPECT_EQ(out.size(), kLimit);
}

// Both the reply's end and the time limit can end an access. Each case lets one of them come
// first, then brings on the other, and expects a single report whose outcome no longer changes.
TEST_F(HttpAccess, ReportsOnceWhicheverComesFirst)
{
    Gate late;
    server.on("GET /ok", json("fine"));
    server.on("GET /broken", json("sorry", 500));
    server.on("GET /slow", heldBy(late, json("late")));
    const struct
    {
        const char *path;
        QNetworkReply::NetworkError code;
        QByteArray body;
    } cases[] = {{"/ok", QNetworkReply::NoError, "fine"},
                 {"/broken", QNetworkReply::InternalServerError, "sorry"},
                 {"/slow", QNetworkReply::TimeoutError, ""}};

    for (const auto &[path, code, body] : cases) {
        SCOPED_TRACE(path);
        QNetworkReply *reply = get(server.url(path));
        KFabelCommonHttpAccess access(reply, {}, "json", 0);
        int reports = 0;
        // Queued delivery has Qt copy the signal's arguments by their metatype, so this connection
        // also needs their types to be known to Qt.
        QObject::connect(
            &access, &KFabelCommonHttpAccess::done, &access, [&reports] { ++reports; },
            Qt::QueuedConnection);
        // With a limit of 0 a started access times out at once. The other two cases are therefore
        // not started yet, and the end of the reply alone must bring their report.
        const bool timesOut = code == QNetworkReply::TimeoutError;
        if (timesOut)
            access.start();
        ASSERT_TRUE(waitFor([&reports] { return reports > 0; }));

        // Now the other one comes too.
        if (timesOut)
            late.open();
        ASSERT_TRUE(waitFor([reply] { return reply->isFinished(); }));
        EXPECT_EQ(access.isTimeout(), timesOut);
        // A timeout is not counted as an error by hasError(). It shows in isTimeout() and in the
        // error code, so callers have to ask for both.
        EXPECT_EQ(access.hasError(), code == QNetworkReply::InternalServerError);
        EXPECT_EQ(access.errorCode(), code);
        EXPECT_EQ(access.responseData(), body);
        // For the replies that ended first this starts the zero time limit, which must now be
        // without effect. The second round of events catches a report that the first one merely
        // queued.
        access.start();
        drainEvents();
        drainEvents();
        EXPECT_EQ(reports, 1);
    }
    // A type of the module's own would be left dangling in Qt once the module is unloaded.
    EXPECT_EQ(qMetaTypeId<KFabelCommonHttpAccess *>(), QMetaType::QObjectStar);
}

// The first part stops in the middle of a data line, after "data:tw". Comment, event and id lines
// yield nothing, and a data line is handed on with its newline once the blank line after it has
// come.
TEST_F(HttpAccess, HandsOnTheDataLinesOfAStreamOnceTheyAreWhole)
{
    Gate rest;
    const QByteArray head = ": hello\nevent: x\ndata: one\n\ndata:tw";
    server.on("GET /events", heldBy(rest, bytes(head + "o\n\nid: 3\n"), head.size()));
    QStringList events;
    QList<QStringList> batches;
    KHttpAccessSSEventsAccess access(get(server.url("/events")), {}, {}, 60'000, events);
    // The gate opens from within the first batch. If events were kept back until the stream ended,
    // the rest would not be sent and the test would run into its wait.
    QObject::connect(&access, &KHttpAccessSSEventsAccess::ssEvent, [&](const QStringList &batch) {
        batches << batch;
        rest.open();
    });

    ASSERT_TRUE(waitFor([&] { return !access.url().isEmpty(); }));
    // What follows the colon is kept as it stands, so "data: one" keeps its space and "data:two"
    // has none. The signal carries the new events of each batch, while the list given to the
    // constructor gathers them all.
    EXPECT_EQ(batches, (QList<QStringList>{{" one\n"}, {"two\n"}}));
    EXPECT_EQ(events, (QStringList{" one\n", "two\n"}));
}

// A text is only as large as the script channel carries, and a JSON body must be parsed.
TEST_F(HttpAccess, FailsABodyBeyondTheLimitOfItsTypeAsSoonAsItIsThere)
{
    for (const char *type : {"text", "json"}) {
        SCOPED_TRACE(type);
        const qint64 limit = tsulite::maxReplySize(type);
        // One more byte is announced than is sent, and the rest never comes.
        const QByteArray body(limit + 2, 'x');
        // fromRawData refers to the first bytes of body without copying them, so body has to stay
        // alive while this reply may be served.
        server.on("GET /limit", bytes(QByteArray::fromRawData(body.constData(), limit)));
        // The reply is announced with limit + 2 bytes and stops at limit + 1 behind a gate that is
        // not opened. An access that waited for the end before measuring would hang here.
        server.on("GET /beyond", heldBy(Gate(), bytes(body), limit + 1));

        KFabelCommonHttpAccess whole(get(server.url("/limit")), {}, type, 60'000);
        whole.start();
        ASSERT_TRUE(waitFor([&] { return !whole.url().isEmpty(); }));
        EXPECT_FALSE(whole.hasError());
        EXPECT_EQ(whole.responseData().size(), limit);

        QNetworkReply *reply = get(server.url("/beyond"));
        KFabelCommonHttpAccess beyond(reply, {}, type, 60'000);
        int reports = 0;
        QObject::connect(&beyond, &KFabelCommonHttpAccess::done, [&reports] { ++reports; });
        beyond.start();
        ASSERT_TRUE(waitFor([&] { return reports > 0; }));
        EXPECT_TRUE(beyond.hasError());
        EXPECT_FALSE(beyond.isTimeout());
        EXPECT_EQ(beyond.errorCode(), QNetworkReply::UnknownContentError);
        // The oversized body is dropped whole instead of being cut to the limit, since a cut text
        // could pass for a complete one.
        EXPECT_EQ(beyond.responseData(), "");
        EXPECT_EQ(reply->bytesAvailable(), 0) << "nothing of it is kept";
        drainEvents();
        EXPECT_EQ(reports, 1);
    }
}

TEST_F(HttpAccess, FailsAStreamWhoseLineOutgrows1MiB)
{
    constexpr int kLimit = 1 << 20;
    // With its five bytes of "data:" this line is exactly 1 MiB long without its newline and must
    // still pass. The longer one exceeds that by five bytes.
    const QByteArray longest = "data:" + QByteArray(kLimit - 5, 'x');
    const QByteArray longer = "data:" + QByteArray(kLimit, 'y');
    const struct
    {
        const char *name;
        QByteArray secondLine;
    } cases[] = {{"whose end never comes", longer}, {"with its end", longer + "\n\ndata: z"}};
    for (const auto &[name, secondLine] : cases) {
        SCOPED_TRACE(name);
        const QByteArray stream = longest + "\n\n" + secondLine + "\n";
        // The last newline is held back. In the first case it is the one that would end the long
        // line, so the failure must come from the line's growth alone. In the second case the long
        // line is complete and followed by more, which must not let it through.
        server.on("GET /events", heldBy(Gate(), bytes(stream), stream.size() - 1));
        QStringList events;
        KHttpAccessSSEventsAccess access(get(server.url("/events")), {}, {}, 60'000, events);
        access.start();

        ASSERT_TRUE(waitFor([&] { return !access.url().isEmpty(); }));
        // The event before the long line stays delivered, although the stream as a whole fails.
        EXPECT_EQ(events, QStringList{longest.mid(5) + "\n"});
        EXPECT_TRUE(access.hasError());
        EXPECT_EQ(access.errorCode(), QNetworkReply::UnknownContentError);
    }
}

// Destroying the access must abort its reply. Otherwise the request would go on in the manager,
// which is still alive, and hold its connection open.
TEST_F(HttpAccess, ClosesItsConnectionAtOnceWhenDestroyedInFlight)
{
    const struct
    {
        const char *moment;
        QByteArray sent;
    } cases[] = {{"before the reply", ""},
                 {"in the middle of its body",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"}};
    RawServer raw;
    for (const auto &[moment, sent] : cases) {
        SCOPED_TRACE(moment);
        raw.answer({{sent, false}});
        QNetworkReply *reply = get(raw.url("/held"));
        bool received = false;
        QObject::connect(reply, &QNetworkReply::readyRead, [&received] { received = true; });
        auto access = std::make_unique<KFabelCommonHttpAccess>(reply, QString(), "json", 60'000);
        access->start();
        const int requests = raw.requestCount() + 1;
        ASSERT_TRUE(waitFor([&] { return raw.requestCount() == requests; }));
        // In the second case the destruction has to wait until part of the body has reached the
        // client, or both cases would test the same moment.
        ASSERT_TRUE(waitFor([&] { return sent.isEmpty() || received; }));
        ASSERT_EQ(raw.openConnections(), 1);

        // The network manager lives on, with its pool of connections.
        access.reset();
        ASSERT_TRUE(waitFor([&] { return raw.openConnections() == 0; }));
    }
}

/// A chunked reply of a deflated body that stops after its first chunk, which holds half of it.
QByteArray deflatedHalf(const QByteArray &extraHeaders = {})
{
    const QByteArray half = wrappedDeflate(toolOutput("seq", {"20000"})).left(1000);
    // Chunk sizes are written in hexadecimal, so 1000 bytes are announced as 3e8. No chunk of size
    // 0 follows, and that would be the mark of a complete body.
    return "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n"
           + extraHeaders + "\r\n" + QByteArray::number(half.size(), 16) + "\r\n" + half + "\r\n";
}

// QtNetwork 5.15 reports most such cuts as RemoteHostClosedError. But when the cut answer is
// already there as the request goes out, it mostly takes the close for the end of the body,
// reports success, and sends the request once more. A deflated body is caught all the same, since
// it has an end of its own.
TEST_F(HttpAccess, FailsADeflatedReplyCutBetweenTwoChunks)
{
    // Each round makes one such false success or none.
    constexpr int kRounds = 20;
    for (const QByteArray &reply : {deflatedHalf(), deflatedHalf("Connection: close\r\n")}) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(testing::Message()
                         << reply.left(reply.indexOf("\r\n\r\n")).data() << "\nround " << round);
            RawServer raw;
            raw.answerEachConnectionAtOnce(reply);
            KFabelCommonHttpAccess access(get(raw.url("/cut")), {}, "text", 60'000);
            access.start();

            ASSERT_TRUE(waitFor([&] { return !access.url().isEmpty(); }));
            EXPECT_TRUE(access.hasError());
            // The first code stands for a cut that QtNetwork noticed itself, the second for one
            // that was found when the data did not inflate to its end.
            EXPECT_THAT(access.errorCode(), testing::AnyOf(QNetworkReply::RemoteHostClosedError,
                                                           QNetworkReply::ProtocolFailure));
        }
    }
}

// Checks three rules of the jar: setting a cookie again makes it the newest, an expired cookie
// gives way before a live one, and both the limit for a host and the limit for the whole jar drop
// the oldest.
TEST(PageCookieJar, KeepsToItsLimitsDroppingTheOldestFirst)
{
    constexpr int kMostForAHost = KFabelPageCookieJar::kMostForAHost;
    KFabelPageCookieJar jar;
    // Without an expiry date the cookie is a session cookie, which does not run out by itself.
    const auto set = [&jar](const QString &host, const QString &name,
                            const QDateTime &expiry = {}) {
        QNetworkCookie cookie(name.toUtf8(), "1");
        cookie.setExpirationDate(expiry);
        jar.setCookiesFromUrl({cookie}, QUrl("http://" + host + "/"));
    };
    const auto fill = [&set](const QString &host, int count) {
        for (int i = 0; i < count; ++i)
            set(host, QString("n%1").arg(i));
    };
    const auto names = [&jar](const QString &host) {
        QSet<QString> names;
        for (const QNetworkCookie &cookie : jar.cookiesForUrl(QUrl("http://" + host + "/")))
            names << cookie.name();
        return names;
    };

    fill("a.test", kMostForAHost);
    set("b.test", "other");
    set("a.test", "n0"); // Now the newest.
    set("a.test", "more");
    // The host was full when "n0" was set again, which replaced it without adding one. "more" then
    // pushed out "n1", by now the oldest, and the other host's cookie was not touched.
    EXPECT_EQ(names("a.test").size(), kMostForAHost);
    EXPECT_TRUE(names("a.test").contains("n0"));
    EXPECT_FALSE(names("a.test").contains("n1"));
    EXPECT_EQ(names("b.test"), QSet<QString>{"other"});

    const QDateTime soon = QDateTime::currentDateTimeUtc().addMSecs(100);
    set("a.test", "brief", soon); // In place of "n2".
    ASSERT_TRUE(waitFor([&soon] { return QDateTime::currentDateTimeUtc() > soon; }));
    set("a.test", "last");
    // "brief" had taken the last place. Once it has expired, "last" can take that place, so "n3",
    // the oldest live cookie, stays.
    EXPECT_TRUE(names("a.test").contains("n3")) << "the expired cookie goes first";
    EXPECT_EQ(names("a.test").size(), kMostForAHost);

    // One host more than fit when each is full, so the jar's own limit is passed. With a limit of
    // 10 and 3 for a host this gives 4 hosts and 12 cookies.
    const int hosts = KFabelPageCookieJar::kMost / kMostForAHost + 1;
    for (int host = 0; host < hosts; ++host)
        fill(QString("h%1.test").arg(host), kMostForAHost);
    EXPECT_EQ(jar.cookiesForUrl(QUrl("http://a.test/")), QList<QNetworkCookie>());
    EXPECT_EQ(names("b.test"), QSet<QString>());
    // The later hosts are full and the first keeps what room is left. In the example above that is
    // 10 - 3 * 3 = 1 cookie, its newest. The check on that cookie needs the jar's limit not to be
    // a multiple of the host's, as nothing would be left then.
    const qsizetype kept = KFabelPageCookieJar::kMost - kMostForAHost * (hosts - 1);
    EXPECT_EQ(names("h0.test").size(), kept);
    EXPECT_TRUE(names("h0.test").contains(QString("n%1").arg(kMostForAHost - 1)));
    EXPECT_EQ(names(QString("h%1.test").arg(hosts - 1)).size(), kMostForAHost);
}

class PageRequests : public StorePageTest
{
protected:
    void SetUp() override { openStorePage(); }

    // Returns the "result" object of the answer. A successful request of type "text" is answered
    // with a bare string instead, so for that one this gives an empty object and replyTo() has to
    // be used.
    QJsonObject send(const QString &method, const QString &url, QJsonObject args = {})
    {
        args["url"] = url;
        return replyTo(method, args)["result"].toObject();
    }

    /// What the server receives for that call.
    HttpRequest arriving(const QString &method, const QByteArray &args, const QString &query = {})
    {
        // The body must be JSON with something in it, since an empty object or array is answered
        // with "json_error".
        server.on("* /echo", json(R"({"a": 1})"));
        EXPECT_EQ(send(method, server.url("/echo" + query), object(args))["error_code"],
                  "no_error");
        return server.requests("* /echo").constLast();
    }

    // Sorted, so that the checks do not depend on the order in which the cookies are sent.
    static QStringList cookiesOf(const HttpRequest &request)
    {
        QStringList cookies = request.headers["cookie"].split("; ", Qt::SkipEmptyParts);
        cookies.sort();
        return cookies;
    }
};

// The calls build on each other, because cookies given in one call stay in the jar for the next.
// Header values may be numbers, and the page's own headers replace the default ones whatever their
// case.
TEST_F(PageRequests, CarryThePagesBodyHeadersAndCookies)
{
    const HttpRequest get = arriving("httpGet", R"({"cookie": {"a": "1"}, "header": {"X-A": 7}})");
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.headers["x-requested-with"], "XMLHttpRequest");
    EXPECT_EQ(get.headers["x-a"], "7");
    EXPECT_EQ(cookiesOf(get), (QStringList{"a=1", accountCookie()}));

    const HttpRequest form = arriving("httpPost", R"({"data": {"q": "a&b=ü"},
        "eraseHisCookie": true, "header": {"X-Requested-With": "poster"}})");
    EXPECT_EQ(form.method, "POST");
    // The characters & and = inside a value must be escaped in the form, or "a&b=ü" would arrive
    // as two fields.
    EXPECT_EQ(form.form(), (QMap<QString, QString>{{"q", "a&b=ü"}}));
    EXPECT_EQ(form.headers["x-requested-with"], "poster");
    EXPECT_EQ(cookiesOf(form), (QStringList{"a=1", accountCookie()})) << "nothing replaces them";

    const HttpRequest raw = arriving("httpPost", R"({"data": "{\"ü\": 1}", "bRawData": true,
        "header": {"content-type": "application/json"}})");
    EXPECT_EQ(raw.body, "{\"ü\": 1}");
    EXPECT_EQ(raw.headers["content-type"], "application/json");

    const HttpRequest removal =
        arriving("httpDelete", R"({"cookie": {"b": "2"}, "eraseHisCookie": true})");
    EXPECT_EQ(removal.method, "DELETE");
    // Erasing the old cookies takes effect here because new ones are given: "a" goes and "b"
    // stays. The account's cookie is not among those erased.
    EXPECT_EQ(cookiesOf(removal), (QStringList{"b=2", accountCookie()}));

    EXPECT_EQ(arriving("httpGet", "{}", "?q=a%26b").target, "/echo?q=a%26b");
    // With bEncode off, the address is percent-decoded before it is sent, so %26 turns into a bare
    // & that separates parameters.
    EXPECT_EQ(arriving("httpGet", R"({"bEncode": false})", "?q=a%26b").target, "/echo?q=a&b");

    page.markPage();
    page.start("logout");
    ASSERT_TRUE(waitForThePageAgain());
    // Logging out takes the account's cookie away, but the cookies the page has set outlive its
    // reload.
    EXPECT_EQ(cookiesOf(arriving("httpGet", "{}")), QStringList{"b=2"});
}

// The three ways for a cookie to get in are the page's argument, the server's Set-Cookie and a
// Cookie header set by the page. All share one limit, and the account's cookie comes on top of it,
// hence the + 1.
TEST_F(PageRequests, CarryNoMoreCookiesThanABrowserKeepsForAHost)
{
    constexpr int kMostForAHost = KFabelPageCookieJar::kMostForAHost;
    QJsonObject cookies;
    for (int i = 0; i < kMostForAHost + 20; ++i)
        cookies[QString("c%1").arg(i, 3, 10, QChar('0'))] = "1"; // Set in this order.
    server.on("GET /set", {200, "[1]", "application/json", {{"Set-Cookie", "served=1"}}});
    server.on("GET /echo", json("[1]"));

    send("httpGet", server.url("/set"), {{"cookie", cookies}});
    const QStringList given = cookiesOf(server.requests("GET /set").constLast());
    EXPECT_EQ(given.size(), kMostForAHost + 1);
    // Of the 20 too many, c000 to c019 are dropped. The names are padded to three digits because
    // QJsonObject keeps its keys sorted, and "c9" would otherwise be set after "c10".
    EXPECT_EQ(given.filter(QRegExp("^c0(0|1)")), QStringList()) << "the oldest go";
    EXPECT_TRUE(given.contains("c020=1"));
    EXPECT_TRUE(given.contains(accountCookie()));

    send("httpGet", server.url("/echo"));
    const QStringList next = cookiesOf(server.requests("GET /echo").constLast());
    EXPECT_EQ(next.size(), kMostForAHost + 1);
    EXPECT_TRUE(next.contains("served=1"));
    // The jar was full, so the one cookie from the server's reply has pushed out c020, the oldest
    // left.
    EXPECT_FALSE(next.contains("c020=1"));

    QStringList header;
    for (int i = 0; i < kMostForAHost + 20; ++i)
        header << QString("h%1=1").arg(i);
    send("httpGet", server.url("/echo"), {{"header", QJsonObject{{"Cookie", header.join("; ")}}}});
    const QStringList fromHeader = cookiesOf(server.requests("GET /echo").constLast());
    EXPECT_EQ(fromHeader.size(), kMostForAHost + 1);
    EXPECT_TRUE(fromHeader.contains(header.constLast()));
    // The header lists h0 first, so its first 20 cookies, h0 to h19, are the ones to go. What was
    // in the jar before is pushed out as well.
    EXPECT_FALSE(fromHeader.contains(header[19]));
    EXPECT_TRUE(fromHeader.contains(header[20]));
}

TEST_F(PageRequests, CannotForgeHeadersReadFilesOrLeakTheAccount)
{
    // The escapes are left for the JSON parser to resolve, as this is a raw string. An entry with
    // a line break or a null character in its name or value must be dropped whole, since a line
    // break would start a header of its own.
    const QByteArray forging = R"({
        "header": {"X-A": "1\r\nX-Forged: 1", "X-B\nX-Forged": "1", "X-C": "1\u0000", "X-Ok": "1"},
        "cookie": {"a": "1\r\nX-Forged: 1", "b\n": "1", "c": "1\u0000", "ok": "1"}})";
    arriving("httpGet", forging);
    QJsonObject stream = object(forging);
    stream["url"] = server.url("/echo");
    page.call("ssePost", stream);
    // ssePost returns before its request has arrived, so the checks wait until both requests are
    // there.
    ASSERT_TRUE(waitFor([this] { return server.requests("* /echo").size() == 2; }));
    for (const HttpRequest &request : server.requests("* /echo")) {
        // The pattern passes over x-requested-with, which the program adds itself.
        EXPECT_EQ(QStringList(request.headers.keys()).filter(QRegExp("^x-[^r]")),
                  QStringList{"x-ok"});
        EXPECT_EQ(cookiesOf(request), (QStringList{"ok=1", accountCookie()}));
    }

    const QString file = writeFile("private.txt", "private");
    for (const QString &url : QStringList{"file://" + file, "FILE:" + file, file, "data:,private",
                                          "qrc:/tsulite/error.html", "ftp://127.0.0.1:4/", ""}) {
        for (const char *method : {"httpGet", "httpPost", "httpDelete"}) {
            const QJsonObject answer = send(method, url);
            EXPECT_EQ(answer["error_code"], "network_error") << method << ' ' << qPrintable(url);
            EXPECT_EQ(answer["data"], "");
        }
        // A refused address gives no session, so the answer has no session_id.
        EXPECT_EQ(page.call("ssePost", {{"url", url}}), parsed("{}"));
    }
    // The scheme shows only after decoding, when file%3A becomes "file:". A check made before that
    // step would miss it.
    EXPECT_EQ(send("httpGet", "file%3A" + file, {{"bEncode", false}})["data"], "");
    // The posts and deletes above must not have changed or removed the file either.
    EXPECT_EQ(readFile(file), "private");

    ScriptedServer stranger;
    stranger.on("GET /x", json("[1]"));
    server.on("GET /away", redirectTo(stranger.url("/x")));
    EXPECT_EQ(send("httpGet", server.url("/away"))["error_code"], "network_error");
    EXPECT_EQ(send("httpGet", stranger.url("/x"))["data"], parsed("[1]"));
    // The one request is the page's direct one. The redirect from the server that gets the
    // account's cookie to one outside was not followed.
    ASSERT_EQ(stranger.requests().size(), 1);
    EXPECT_FALSE(cookiesOf(stranger.requests().first()).contains(accountCookie()));
}

// A jar tells origins apart by host alone, and would have given the cookie to any port of the named
// host and to both schemes.
TEST_F(PageRequests, CarryTheAccountCookieOnlyToANamedOrigin)
{
    ScriptedServer other; // The named host, on another port.
    other.on("GET /x", json("[1]"));
    ScriptedServer away("127.0.0.2"); // A host of another name.
    away.on("GET /to-other", redirectTo(other.url("/x")));
    const QString awayUrl = away.url("/to-other");
    server.on("GET /to-named", redirectTo(server.url("/named")));
    server.on("GET /named", json("[2]"));

    // Both the redirect and its target are on the named server, so the account's cookie must go
    // along to the second request too.
    EXPECT_EQ(send("httpGet", server.url("/to-named"))["data"], parsed("[2]"));
    EXPECT_THAT(cookiesOf(server.requests("GET /named").constLast()),
                testing::Contains(accountCookie()));
    EXPECT_EQ(send("httpGet", awayUrl)["data"], parsed("[1]"));

    // Named with the secure scheme, where only the plain one is spoken.
    setDomain("plussvr", other.url().replace("http:", "https:"));
    // The server speaks no TLS, so the handshake fails and this attempt does not count among its
    // requests.
    EXPECT_EQ(send("httpGet", other.url("/x").replace("http:", "https:"))["error_code"],
              "network_error");
    // This request and the next follow the secure attempt, so a cookie left behind for the host by
    // that attempt would show up in them.
    EXPECT_EQ(send("httpGet", awayUrl)["data"], parsed("[1]"));
    EXPECT_EQ(send("httpGet", other.url("/x"))["data"], parsed("[1]"));

    // The redirect from before the domain was set, the one after it and the direct call. The count
    // makes sure that the loop below has every one of them to check.
    ASSERT_EQ(other.requests("GET /x").size(), 3);
    for (const HttpRequest &request : other.requests("GET /x"))
        EXPECT_THAT(cookiesOf(request), testing::Not(testing::Contains(accountCookie())));
}

// Well-formed JSON is not enough for "no_error": an empty object or array, a bare number and an
// empty body are all "json_error". The data is then the body as text, with U+FFFD in place of
// bytes that are not UTF-8. A failed reply still hands over the part that arrived, parsed if it
// can be.
TEST_F(PageRequests, AreAnsweredWithTheCodeOfTheirOutcome)
{
    server.on("* /moved", json("[2]"));
    const struct
    {
        HttpReply reply;
        const char *code;
        int networkCode;
        QJsonValue data;
    } cases[] = {
        {json(R"({"a": [1]})"), "no_error", 0, parsed(R"({"a": [1]})")},
        {json("[1]"), "no_error", 0, parsed("[1]")},
        {encodedAs("deflate", rawDeflate("[3]")), "no_error", 0, parsed("[3]")},
        {redirectTo(server.url("/moved")), "no_error", 0, parsed("[2]")},
        {json("{}"), "json_error", 0, "{}"},
        {json("[]"), "json_error", 0, "[]"},
        {json("7"), "json_error", 0, "7"},
        {json(""), "json_error", 0, ""},
        {bytes("<\xff"), "json_error", 0, "<\uFFFD"},
        {json("[5]", 500), "network_error", QNetworkReply::InternalServerError, parsed("[5]")},
        {cutOffAfter(3, "[1, 2]"), "network_error", QNetworkReply::RemoteHostClosedError, "[1,"},
    };
    for (const char *method : {"httpGet", "httpPost", "httpDelete"}) {
        for (const auto &[reply, code, networkCode, data] : cases) {
            // The inner parentheses matter, since method + ' ' would move the pointer by 32
            // characters instead of joining text.
            SCOPED_TRACE(method + (' ' + reply.body.toStdString()));
            server.on("* /api", reply);
            const QJsonObject answer = send(method, server.url("/api"));
            EXPECT_EQ(answer["error_code"], code);
            EXPECT_EQ(answer["network_error_code"], networkCode);
            EXPECT_EQ(answer["data"], data);
        }
        EXPECT_EQ(send(method, ScriptedServer::refusingUrl())["network_error_code"],
                  QNetworkReply::ConnectionRefusedError);
    }

    server.on("GET /api", encodedAs("deflate", wrappedDeflate("[4]").chopped(4)));
    for (const char *type : {"json", "text"}) {
        const QJsonObject damaged = send("httpGet", server.url("/api"), {{"type", type}});
        EXPECT_EQ(damaged["error_code"], "network_error") << type;
        EXPECT_EQ(damaged["network_error_code"], QNetworkReply::ProtocolFailure) << type;
    }

    server.on("GET /api", json("[1]"));
    // A negative timeout must not expire at once.
    EXPECT_EQ(send("httpGet", server.url("/api"), {{"timeout", -1}})["error_code"], "no_error");
    EXPECT_EQ(replyTo("httpGet", {{"url", server.url("/api")}, {"type", "text"}}), "[1]");

    server.on("GET /api", json("[1]", 404));
    // A failed request of type "text" is answered with the result object, like the JSON ones, so
    // the page can tell it from a text.
    const QJsonObject refusal = send("httpGet", server.url("/api"), {{"type", "text"}});
    EXPECT_EQ(refusal["error_code"], "network_error");
    EXPECT_EQ(refusal["data"], "[1]");

    server.on("GET /api", heldBy(Gate(), json("[1]")));
    const QJsonObject timeout = send("httpGet", server.url("/api"), {{"timeout", 20}});
    EXPECT_EQ(timeout["error_code"], "timeout");
    EXPECT_EQ(timeout["network_error_code"], QNetworkReply::TimeoutError);
    // The times are passed as strings, so they are turned into numbers before they are compared.
    EXPECT_GT(timeout["network_end_time"].toString().toLongLong(),
              timeout["network_start_time"].toString().toLongLong());
}

TEST_F(PageRequests, AreNeverAnsweredWithAReplyCutBetweenTwoChunks)
{
    constexpr int kRounds = 10;
    RawServer json;
    // The chunk holds the nine bytes {"a": [1, and no closing chunk follows.
    json.answerEachConnectionAtOnce("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n9\r\n{\"a\": [1,\r\n");
    RawServer deflated;
    deflated.answerEachConnectionAtOnce(deflatedHalf());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Two codes are possible here. If QtNetwork takes the cut for the end, the half array
        // still does not parse and gives "json_error"; otherwise it is "network_error". The
        // deflated text fails in both cases as a network error, because its data has no end.
        EXPECT_NE(send("httpGet", json.url("/json"))["error_code"], "no_error");
        const QJsonObject text = send("httpGet", deflated.url("/text"), {{"type", "text"}});
        EXPECT_EQ(text["error_code"], "network_error");
    }
}

TEST_F(PageRequests, StreamEventsUntilTheStreamEndsOrIsClosed)
{
    const auto open = [this](const QString &url) {
        const QJsonValue session =
            page.call("ssePost", {{"url", url}, {"data", "ask"}, {"bRawData", true}});
        return QJsonObject{{"session_id", session["session_id"]}};
    };
    Gate rest;
    // The first 11 bytes are "data: one" with its two newlines, so the first event is complete
    // while the second waits behind the gate.
    server.on("POST /chat", heldBy(rest, bytes("data: one\n\ndata: two\n\n"), 11));
    const QJsonObject closed = open(server.url("/chat"));
    EXPECT_EQ(replyTo("sseRead", closed)["events"], parsed(R"(["one"])"));
    page.call("sseClose", closed);
    // Closing the first session must not affect a new one to the same address.
    EXPECT_EQ(replyTo("sseRead", open(server.url("/chat")))["events"], parsed(R"(["one"])"));
    rest.open();
    // One sseRead goes on answering as events come, so no second call is made here.
    QJsonValue batch = nextReply();
    EXPECT_EQ(batch["events"], parsed(R"(["two"])"));
    // The end of the stream may come together with the last event or in a batch of its own.
    if (!batch["finished"].toBool())
        batch = nextReply();
    EXPECT_EQ(batch["finished"], true);
    EXPECT_EQ(batch["error"], 0);
    EXPECT_EQ(server.requests("POST /chat").first().body, "ask");

    server.on("POST /broken", json("sorry", 500));
    // Eight bytes reach as far as "data: on", so no event is complete and the batch must be empty.
    server.on("POST /cut", cutOffAfter(8, "data: one\n\n"));
    for (const QString &url :
         {server.url("/broken"), server.url("/cut"), ScriptedServer::refusingUrl()}) {
        batch = replyTo("sseRead", open(url));
        EXPECT_EQ(batch["events"], QJsonArray()) << qPrintable(url);
        EXPECT_NE(batch["error"].toInt(), 0) << qPrintable(url);
    }
}

// Each case grows a different store: the unfinished line, the unfinished event or the queue of
// unread events. The empty ones carry no text at all, so counting just the characters of the data
// would let them grow without end.
TEST_F(PageRequests, EndStreamsThatOutgrowTheirLimits)
{
    const QByteArray data = "data: " + QByteArray(1000, 'x');
    const struct
    {
        const char *name;
        QByteArray line;
    } cases[] = {{"a line that never ends", QByteArray(1024, 'x')},
                 {"data lines without the blank line that ends an event", data + "\n"},
                 {"events that nobody reads", data + "\n\n"},
                 {"empty data lines", "data:\n"},
                 {"empty events that nobody reads", "data:\n\n"}};
    for (const auto &[name, line] : cases) {
        SCOPED_TRACE(name);
        EndlessServer endless("text/event-stream", line);
        const QJsonValue session = page.call("ssePost", {{"url", endless.url("/chat")}});
        ASSERT_TRUE(waitFor([&endless] { return endless.connections() == 1; }));
        EXPECT_TRUE(waitFor([&endless] { return endless.openConnections() == 0; }));

        // The session outlives its connection, so that a page which reads late still learns how
        // the stream ended. The events gathered until then are dropped.
        const QJsonValue batch = replyTo("sseRead", {{"session_id", session["session_id"]}});
        EXPECT_EQ(batch["events"], QJsonArray());
        EXPECT_EQ(batch["finished"], true);
        EXPECT_EQ(batch["error"], QNetworkReply::UnknownContentError);
    }
}

TEST_F(PageRequests, StreamsEndWithThePage)
{
    constexpr int kStreams = 20;
    // Each stream begins and says nothing more.
    RawServer silent;
    // One answer more than there are streams to keep, for the extra stream that is closed straight
    // after it is opened.
    for (int stream = 0; stream <= kStreams; ++stream)
        silent.answer({{"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n", false}});
    for (int stream = 0; stream < kStreams; ++stream)
        page.call("ssePost", {{"url", silent.url("/chat")}, {"data", "ask"}, {"bRawData", true}});
    ASSERT_TRUE(waitFor([&silent] { return silent.requestCount() == kStreams; }));
    const QJsonValue closed = page.call("ssePost", {{"url", silent.url("/chat")}});
    page.call("sseClose", closed.toObject());

    // The page goes with the widget, and its streams have to close with it although none of them
    // was closed by a call.
    widget.reset();
    EXPECT_TRUE(waitFor([&silent] { return silent.openConnections() == 0; }));
}

TEST_F(PageRequests, AreRefusedAtOnceBeyondWhatAPageMayHaveOpen)
{
    Gate held;
    server.on("GET /held", heldBy(held, json("[1]")));
    page.listen("held");
    for (int request = 0; request < tsulite::kMostPageRequests; ++request)
        page.start("httpGet", {{"url", server.url("/held")}, {"callback", "held"}});

    // The 32 is written out, so this text has to be changed along with kMostPageRequests.
    const QString refusal = "the page has 32 requests and event streams open already";
    // The held requests have used up the page's share, which requests and event streams draw on
    // together. Both kinds must be refused without waiting for a free place, and each in its own
    // form of answer.
    const QJsonObject further = send("httpPost", server.url("/held"));
    EXPECT_EQ(further["error_code"], "network_error");
    EXPECT_EQ(further["network_error_code"], QNetworkReply::OperationCanceledError);
    EXPECT_EQ(further["data"], refusal);
    EXPECT_EQ(page.call("ssePost", {{"url", server.url("/chat")}}),
              parsed(R"({"callstatus": "error", "errormsg": ")" + refusal.toUtf8() + R"("})"));

    held.open();
    ASSERT_FALSE(page.waitForCallback("held", tsulite::kMostPageRequests - 1).isNull());
    EXPECT_EQ(send("httpGet", server.url("/held"))["data"], parsed("[1]"));
    // With the held replies answered their places are free again, so one more request gets
    // through: 32 held and 1 after them.
    EXPECT_EQ(server.requests("GET /held").size(), tsulite::kMostPageRequests + 1);
}

// Each body keeps to its own limit, and three of them would pass the page's.
TEST_F(PageRequests, FailTheReplyThatWouldTakeThePageBeyondWhatItMayHold)
{
    // Two such bodies fit and a third does not: if the page may hold 100, each has 40, two make 80
    // and three 120. The check below makes sure that the limit for a single text is not what fails
    // them.
    const qint64 part = tsulite::maxPageReplyData() * 2 / 5;
    ASSERT_LT(part, tsulite::maxReplySize("text"));
    Gate rest;
    // The last byte is held back, so no request can finish by itself and the first answer must be
    // the failure.
    server.on("GET /large", heldBy(rest, bytes(QByteArray(part + 1, 'x')), part));
    for (int request = 0; request < 3; ++request)
        page.start("httpGet",
                   {{"url", server.url("/large")}, {"type", "text"}, {"callback", "reply"}});

    const QJsonValue failed = nextReply();
    EXPECT_EQ(failed["result"]["error_code"], "network_error");
    EXPECT_EQ(failed["result"]["network_error_code"], QNetworkReply::UnknownContentError);
    server.on("GET /small", json("[1]"));
    // The failed reply has given back its share, so a small one fits beside the two still open.
    EXPECT_EQ(send("httpGet", server.url("/small"))["data"], parsed("[1]"));
}

class StoreRequestsOfAnAccount : public PageRequests
{
protected:
    // The profile is written before the signal is sent, so whoever reads it in response finds the
    // next user there.
    void signInTheNextUser()
    {
        setProfileValue("account.ini", "account/userid", "2002");
        setProfileValue("account.ini", "account/cookie", "quelm_sid=next-user");
        emit app->getAccountSDK()->currentAccountChanged();
    }

    // The log keeps growing, so this asks for at least the given number of such lines and not for
    // an exact one.
    [[nodiscard]] bool waitForEnding(const QString &work, qsizetype count = 1)
    {
        return waitFor([&] {
            return logText().count(work + " ends: it began before the account changed") >= count;
        });
    }
};

TEST_F(StoreRequestsOfAnAccount, AnswerThePageNothingThatThePreviousUserAskedFor)
{
    Gate reply;
    server.on("GET /mine", heldBy(reply, json(R"({"user": "first"})")));
    page.start("httpGet", {{"url", server.url("/mine")}, {"callback", "reply"}});
    Gate rest;
    // With 0 bytes let through, the stream sends none of its body before the gate opens.
    server.on("POST /chat", heldBy(rest, bytes("data: first\n\n"), 0));
    const auto open = [this] {
        return page.call("ssePost", {{"url", server.url("/chat")}})["session_id"];
    };
    open(); // A stream that the page never reads.
    page.start("sseRead", {{"session_id", open()}, {"callback", "reply"}});
    // Both kinds of request must have reached the server before the account changes, or they would
    // not belong to the previous user.
    ASSERT_TRUE(waitFor([&] {
        return server.requests("GET /mine").size() == 1
               && server.requests("POST /chat").size() == 2;
    }));

    page.markPage();
    signInTheNextUser();
    // The replies are released after the change of user, so they arrive for a page that must no
    // longer get them.
    reply.open();
    rest.open();
    EXPECT_TRUE(waitForEnding("a store page's request"));
    EXPECT_TRUE(waitForEnding("a store page's event stream"));
    ASSERT_TRUE(waitForThePageAgain());

    // The first answer that the page is given is the next user's.
    server.on("GET /mine", json(R"({"user": "next"})"));
    EXPECT_EQ(send("httpGet", server.url("/mine"))["data"], parsed(R"({"user": "next"})"));
}

// Qt WebEngine carries a message to the page only while it is below 128 MiB as binary JSON, where
// a text takes two bytes a character. A JSON body is parsed, at up to twenty times its size.
TEST_F(PageRequests, FailAnAnswerThatThePageCannotBeGiven)
{
    const qint64 textLimit = tsulite::maxReplySize("text");
    const qint64 jsonLimit = tsulite::maxReplySize("json");
    // Of 2n + 1 bytes.
    const auto array = [](int n) { return "[" + QByteArray("1,").repeated(n - 1) + "1]"; };
    // The largest n for which 2n + 1 stays within the limit: a limit of 101 gives 50 elements in
    // 101 bytes, and one element more would make 103.
    const int mostElements = int(jsonLimit - 1) / 2;
    const struct
    {
        const char *name;
        const char *type;
        QByteArray body;
        bool arrives;
    } cases[] = {
        {"a text beyond the limit", "text", QByteArray(70 << 20, 'x'), false},
        {"a text within the limit that quoting makes too long", "text",
         QByteArray(textLimit / 3, '"'), false},
        {"JSON beyond its limit", "json", array(mostElements + 1), false},
        {"the largest JSON", "json", array(mostElements), true},
        {"a text as long as the page can be given", "text", QByteArray(textLimit - 4096, 'x'),
         true},
    };
    // The text of quotation marks is a third of its limit, so measuring the body as received would
    // let it pass. It grows when each mark is escaped, and that longer form is what has to fit.
    // The longest text that must arrive stays 4096 characters below the limit.
    for (const auto &[name, type, body, arrives] : cases) {
        SCOPED_TRACE(name);
        server.on("GET /large", bytes(body));
        const QJsonValue answer =
            replyTo("httpGet", {{"url", server.url("/large")}, {"type", type}});
        if (!arrives) {
            EXPECT_EQ(answer["result"]["error_code"], "network_error");
            EXPECT_EQ(answer["result"]["network_error_code"], QNetworkReply::UnknownContentError);
        } else if (type == QString("json")) {
            EXPECT_EQ(answer["result"]["data"].toArray().size(), mostElements);
        } else {
            // A successful text is the answer itself, without a result object around it.
            EXPECT_EQ(answer.toString().size(), body.size());
        }
    }
}

} // namespace
