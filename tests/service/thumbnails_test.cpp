#include "tests/service/servicetest.h"

#include "service/kencryptedsessionmgr.h"

#include <vireohost/tabs/kvireosubpage.h>
#include <zeb/settings.h>

#include <QCloseEvent>

using testing::Each;
using testing::ElementsAre;
using testing::Ne;

namespace {

constexpr char kGenerate[] = "POST /chart_image/thumb";
constexpr char kUpload[] = "PUT /quelm-fabel-collection/sketchery/preview/1001";
constexpr char kAnnounce[] = "POST /proxy/sketchery/popup/v1/data";

QByteArray opensslDigest(const QStringList &options, const QByteArray &input)
{
    return toolOutput("openssl", QStringList{"dgst", "-r"} + options, input).split(' ').first();
}

QString opensslToken(const QByteArray &fields)
{
    const QByteArray salted = fields + zeb::secret("previewTokenSalt").toUtf8();
    return opensslDigest({"-md5"}, opensslDigest({"-md5"}, salted).mid(2, 16));
}

class Thumbnails : public ServiceTest
{
protected:
    Thumbnails()
    {
        serveEmptyEditor();
        server.on(kGenerate, bytes(image));
        server.on(kUpload, json(R"({"name": "p.png"})"));
        server.on(kAnnounce, json(R"({"result": "ok"})"));
    }

    void fetchSession()
    {
        KEncryptedSessionMgr::instance()->request();
        ASSERT_TRUE(waitUntilIdle());
    }

    /// Waits, and gives the events since the last time as "<action> <workboard> <result>".
    QStringList steps()
    {
        EXPECT_TRUE(waitUntilIdle());
        QStringList all;
        for (const QJsonObject &event : events("fabel_sketchery_thumbnail")) {
            all << event["action"].toString() + ' ' + event["workboard"].toString() + ' '
                       + event["result"].toString();
        }
        return all.mid(std::exchange(m_knownSteps, all.size()));
    }

    QStringList publish()
    {
        drive->requestThumbnail("the-session", "7", "5", "1001", "flow", "0");
        return steps();
    }

    const QByteArray image = toolOutput("dot", {"-Tpng"}, "digraph { Plan -> Release }");

private:
    int m_knownSteps = 0;
};

TEST_F(Thumbnails, ArePublishedOnceForAClosedPageAndSigned)
{
    fetchSession();
    KVireoSketcheryPage *page = openDiagram();
    QCloseEvent earlierClose;
    drive->eventFilter(page, &earlierClose);
    page->initialSubPage()->close();
    ASSERT_THAT(steps(),
                ElementsAre("generator mind 200", "ostupload mind 200", "update mind 200"));

    const HttpRequest generate = server.requests(kGenerate).first();
    const QByteArray signedText =
        "encrypted_session=the-session&file_id=7&group_id=5&parent_id=0"
        "&plgName=kvireofabelinsertsketchery&plgVersion=kvireofabelinsertsketchery&timestamp="
        + object(generate.body)["timestamp"].toString().toUtf8() + "&user_id=1001";
    EXPECT_EQ(generate.headers["authorization"],
              zeb::secret("appId") + ':'
                  + opensslDigest({"-sha256", "-hmac", zeb::secret("appSecret")}, signedText));

    EXPECT_EQ(server.requests(kUpload).first().body, image);

    const HttpRequest announce = server.requests(kAnnounce).first();
    EXPECT_EQ(announce.headers["token"], opensslToken(""));
    EXPECT_EQ(object(announce.body)["file_id"], "7");
    EXPECT_EQ(object(announce.body)["data"],
              server.url("/quelm-fabel-collection/sketchery/preview/1001/p.png"));
    EXPECT_EQ(KVireoSketcheryHelper::signToken({{"k", "a b"}, {"b", "é"}}),
              opensslToken("b=%C3%A9k=a%20b"));

    for (const char *secret : {"appId", "appSecret", "previewTokenSalt"})
        EXPECT_FALSE(logText().contains(zeb::secret(secret)));
    EXPECT_FALSE(logText().contains("the-session"));
}

TEST_F(Thumbnails, PassTheChecksOfTheLocalServices)
{
    useLocalServices();
    fetchSession();
    openDiagram("plugin://pageSketchery_Flow?1&100")->initialSubPage()->close();
    EXPECT_THAT(steps(),
                ElementsAre("generator flow 200", "ostupload flow 200", "update flow 200"));
}

TEST_F(Thumbnails, NeedASession)
{
    openDiagram()->initialSubPage()->close();
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_TRUE(server.requests(kGenerate).isEmpty());
}

TEST_F(Thumbnails, StopAtTheStepThatFails)
{
    forEachFault("fabelapiquelm", kAnnounce,
                 [&] { EXPECT_THAT(publish(), Each(Ne("update flow 200"))); });
    forEachFault("ostcnnimbyx", kUpload, [&] {
        EXPECT_THAT(publish(), ElementsAre("generator flow 200", Ne("ostupload flow 200")));
    });
    for (const HttpReply &fault : {json("{}", 500), bytes(""), cutOffAfter(10)}) {
        server.on(kGenerate, fault);
        EXPECT_THAT(publish(), ElementsAre(Ne("generator flow 200")));
    }
    setDomain("sketcheryquelmthumb", ScriptedServer::refusingUrl());
    EXPECT_THAT(publish(), ElementsAre("generator flow 1"));
}

TEST_F(Thumbnails, ArePicturesOrNothing)
{
    const std::pair<const char *, HttpReply> answers[] = {
        {"an error of its own", json(R"({"result": "error", "msg": "render failed"})")},
        {"another kind of picture", bytes(toolOutput("dot", {"-Tjpg"}, "digraph { Plan }"))},
        {"a picture cut short", bytes(image.left(image.size() / 2))},
        {"a signature alone", bytes("\x89PNG\r\n\x1a\n")}};
    for (const auto &[name, answer] : answers) {
        SCOPED_TRACE(name);
        server.on(kGenerate, answer);
        EXPECT_THAT(publish(), ElementsAre("generator flow -1"));
        EXPECT_EQ(events("fabel_sketchery_thumbnail").constLast()["reason"],
                  "the thumbnail is not a PNG picture");
    }
    EXPECT_TRUE(server.requests(kUpload).isEmpty());
}

TEST_F(Thumbnails, NeverGoOutWithTheCookieOfAnotherUser)
{
    const QString ownCookie = accountCookie();
    const std::pair<const char *, std::function<void()>> departures[] = {
        {"another user", [&] { changeAccount(); }},
        {"signed out", [&] { app->getAccountSDK()->logout(); }}};
    // Where the chain is when its user goes, and what it has reported by then.
    const std::pair<const char *, QStringList> stages[] = {
        {nullptr, {}}, {kGenerate, {}}, {kUpload, {"generator flow 200"}}};
    for (const auto &[departure, leave] : departures) {
        for (const auto &[heldRoute, reported] : stages) {
            SCOPED_TRACE(QString("%1, %2")
                             .arg(departure, heldRoute ? heldRoute : "at the start")
                             .toStdString());
            Gate gate;
            const qsizetype known = heldRoute ? server.requests(heldRoute).size() : 0;
            if (heldRoute) {
                server.on(heldRoute,
                          heldBy(gate, heldRoute == kGenerate ? bytes(image)
                                                              : json(R"({"name": "p.png"})")));
            } else {
                leave();
            }
            drive->requestThumbnail("the-session", "7", "5", "1001", "flow", "0");
            if (heldRoute) {
                ASSERT_TRUE(waitFor([&] { return server.requests(heldRoute).size() > known; }));
                leave();
                gate.open();
            }
            EXPECT_EQ(steps(), reported);

            server.on(kGenerate, bytes(image));
            server.on(kUpload, json(R"({"name": "p.png"})"));
            setProfileValue("account.ini", "account/userid", "1001");
            setProfileValue("account.ini", "account/cookie", ownCookie);
            app->getAccountSDK()->login({});
            emit app->getAccountSDK()->currentAccountChanged();
        }
    }
    const QList<HttpRequest> sent = server.requests();
    for (const HttpRequest &request : sent)
        EXPECT_EQ(request.headers["cookie"], ownCookie) << request.target.toStdString();
    EXPECT_EQ(sent.size(), 6);
    EXPECT_EQ(publish().size(), 3); // The owner is back.
}

} // namespace
