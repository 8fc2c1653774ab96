#include "tests/service/servicetest.h"

#include "core/services/storemodules.h"
#include "service/entitlements.h"
#include "service/kencryptedsessionmgr.h"

#include <tsulite/app/kloginservice.h>
#include <zeb/settings.h>

#include <QSignalSpy>

namespace {

constexpr char kRoute[] = "GET /api/v3/editor/sketchery/account";
constexpr char kIntervalSetting[] = "kfabelsketcherylib/updateintervalms";

HttpReply sessionReply(const QByteArray &session)
{
    return json(R"({"accountid": "a1", "encrypted_session": ")" + session + R"("})");
}

class Session : public ServiceTest
{
protected:
    Session() { server.on(kRoute, sessionReply("first-secret")); }

    QString session() const
    {
        QString known;
        manager->getEncryptedSession(known);
        return known;
    }

    KEncryptedSessionMgr *const manager = KEncryptedSessionMgr::instance();
    QSignalSpy successes{manager, &KEncryptedSessionMgr::requestSuccess};
    QSignalSpy failures{manager, &KEncryptedSessionMgr::requestFail};
};

TEST_F(Session, IsFetchedOnceAndThenServedFromMemory)
{
    manager->request();
    manager->request();
    ASSERT_TRUE(waitUntilIdle());
    manager->request();

    EXPECT_EQ(session(), "first-secret");
    EXPECT_EQ(successes.size(), 2);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].headers["origin"], server.url("/"));
    EXPECT_EQ(server.requests()[0].headers["cookie"], accountCookie());
    EXPECT_TRUE(logText().contains("updateIntervalMs is 604800000"));
    EXPECT_FALSE(logText().contains("first-secret"));
}

TEST_F(Session, IsRefreshedAgainAndAgainWhenAnAnswerOutlastsItsPeriod)
{
    zeb::KPluginsSettings().setValue(kIntervalSetting, 1);
    Gate gate;
    server.on(kRoute, heldBy(gate, sessionReply("first-secret")));
    manager->request();
    ASSERT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));
    server.on(kRoute, sessionReply("first-secret"));
    gate.open();
    EXPECT_TRUE(waitFor([&] { return successes.size() >= 3; }));
}

TEST_F(Session, FitsItsIntervalToTheTimer)
{
    const auto logsAfterChange = [&](const QString &line) {
        const int known = logText().size();
        changeAccount();
        return waitUntilIdle() && logText().mid(known).contains(line);
    };
    setProfileValue("config.ini", "fabel/56207/updateIntervalDay", 0);
    EXPECT_TRUE(logsAfterChange("updateIntervalMs is 604800000"));
    setProfileValue("config.ini", "fabel/56207/updateIntervalDay", 30);
    EXPECT_TRUE(logsAfterChange("updateIntervalMs is 2147483647"));
    zeb::KPluginsSettings().setValue(kIntervalSetting, 1LL << 32);
    EXPECT_TRUE(logsAfterChange("updateIntervalMs is 2147483647"));
    zeb::KPluginsSettings().setValue(kIntervalSetting, 0);
    EXPECT_TRUE(logsAfterChange("updateIntervalMs <= 0"));
    EXPECT_EQ(successes.size(), 4);
}

TEST_F(Session, OfThePreviousUserNeverReachesTheNext)
{
    for (const HttpReply &outdated : {sessionReply("first-secret"), json("", 401)}) {
        Gate gate;
        server.on(kRoute, heldBy(gate, outdated));
        const int known = server.requests().size();
        changeAccount();
        ASSERT_TRUE(waitFor([&] { return server.requests().size() > known; }));

        server.on(kRoute, sessionReply("second-secret"));
        changeAccount();
        gate.open();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(session(), "second-secret");
    }
    EXPECT_EQ(successes.size(), 2);
    EXPECT_EQ(failures.size(), 0);
}

TEST_F(Session, IsForgottenAtOnceButFetchedOnlyWhenTheLoginHasSettled)
{
    manager->request();
    ASSERT_TRUE(waitUntilIdle());
    setProfileValue("account.ini", "account/switching", true);
    changeAccount();
    manager->request(); // As a page's login check would.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(session(), "");
    EXPECT_EQ(server.requests().size(), 1);

    server.on(kRoute, sessionReply("second-secret"));
    setProfileValue("account.ini", "account/switching", false);
    EXPECT_TRUE(waitFor([&] { return session() == "second-secret"; }));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(Session, StaysUnknownWhenTheServiceFails)
{
    // A success whose body is no answer, be it empty, an error page or a list, fails as well.
    forEachFault("drive", kRoute, [&] {
        const qsizetype known = failures.size();
        changeAccount();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(session(), "");
        QByteArray kept;
        EXPECT_FALSE(manager->getResponseData(kept));
        EXPECT_EQ(failures.size(), known + 1);
    });
    EXPECT_EQ(successes.size(), 0);
    EXPECT_EQ(failures[0][0].toMap()["httpStatusCode"], 500);
    EXPECT_EQ(failures[1][0].toMap()["description"], "the session reply is empty");
    EXPECT_EQ(failures[2][0].toMap()["description"], "the session reply is not a JSON object");

    server.on(kRoute, cutOffAfter(35, sessionReply("first-secret").body));
    manager->request();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(failures.size(), 7);
    EXPECT_FALSE(logText().contains("first-secret"));

    // Within the period, the next request asks the service again.
    server.on(kRoute, sessionReply("first-secret"));
    manager->request();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(session(), "first-secret");
}

TEST_F(Session, CountsOnlyAReplyWithItsFields)
{
    const std::pair<const char *, const char *> replies[] = {
        {"{}", "no accountid and encrypted_session texts"},
        {R"({"code": 502, "msg": "Bad Gateway"})", "no accountid and encrypted_session texts"},
        {R"({"encrypted_session": "first-secret"})", "no accountid and encrypted_session texts"},
        {R"({"accountid": "a1"})", "no accountid and encrypted_session texts"},
        {R"({"accountid": 1001, "encrypted_session": "first-secret"})",
         "no accountid and encrypted_session texts"},
        {R"({"accountid": "a1", "encrypted_session": null})",
         "no accountid and encrypted_session texts"},
        {R"({"accountid": "a1", "encrypted_session": ["first-secret"]})",
         "no accountid and encrypted_session texts"},
        {R"({"accountid": "a1", "encrypted_session": 7})",
         "no accountid and encrypted_session texts"},
        {R"({"accountid": "a1", "encrypted_session": ""})", "no session for a personal account"}};
    for (const auto &[body, flaw] : replies) {
        SCOPED_TRACE(body);
        server.on(kRoute, json(body));
        const qsizetype known = failures.size();
        changeAccount();
        ASSERT_TRUE(waitUntilIdle());
        QByteArray kept;
        EXPECT_FALSE(manager->getResponseData(kept));
        ASSERT_EQ(failures.size(), known + 1);
        EXPECT_EQ(failures.constLast()[0].toMap()["description"],
                  QString("the session reply has ") + flaw);
        // Within the period the service is asked again.
        manager->request();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(failures.size(), known + 2);
    }
    EXPECT_EQ(successes.size(), 0);

    // An enterprise account has no session.
    setProfileValue("account.ini", "account/companyid", "77");
    changeAccount();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(successes.size(), 1);
}

TEST_F(Session, FailsAtOnceWithoutTheStoreBase)
{
    removePlugin("kfabelbase");
    manager->request();
    manager->request();
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0][0].toMap()["errorCode"], -1);
    EXPECT_EQ(failures[0][0].toMap()["description"], "getFabelNetWork failed");
}

using SessionWithoutTheStoreCore = ServiceTest;

TEST_F(SessionWithoutTheStoreCore, FollowsTheHostsLogin)
{
    removePlugin("kfabelcorelite");
    ASSERT_EQ(getFabelCoreLite(), nullptr);
    server.on(kRoute, [](const HttpRequest &request) {
        return sessionReply("of " + request.headers["cookie"].toUtf8());
    });
    KEncryptedSessionMgr *manager = KEncryptedSessionMgr::instance();
    QSignalSpy successes{manager, &KEncryptedSessionMgr::requestSuccess};
    manager->request();
    ASSERT_TRUE(waitFor([&] { return successes.size() == 1; }));

    changeAccount();
    manager->request();
    ASSERT_TRUE(waitUntilIdle());
    QString session;
    manager->getEncryptedSession(session);
    EXPECT_EQ(session, "of quelm_sid=next-user");
    ASSERT_FALSE(successes.isEmpty());
    EXPECT_TRUE(successes.constLast()[0].toByteArray().contains("next-user"));
}

using Entitlements = ServiceTest;

TEST_F(Entitlements, FollowTheAccount)
{
    setProfileValue("account.ini", "account/privileges", QStringList{"other", "fabel_mind"});
    for (const char *product : {"vip_pro", "40", "other"})
        setProfileValue("account.ini", QString("products/") + product, "4102444800");
    EXPECT_EQ(queryHeldPrivileges(), QJsonArray{"fabel_mind"});
    EXPECT_EQ(queryMerchandiseSkuExpiry(), parsed(R"([{"sku_key": "40", "expire_time": 4102444800},
                         {"sku_key": "vip_pro", "expire_time": 4102444800}])")
                                               .toArray());

    for (const auto &[companyId, personal] :
         {std::pair{"", true}, {"0", true}, {"x", true}, {"4294967296", false}}) {
        setProfileValue("account.ini", "account/companyid", companyId);
        EXPECT_EQ(isPersonalAccount(), personal) << companyId;
    }
    delete app->loginService();
    EXPECT_TRUE(isPersonalAccount());
}

TEST_F(Entitlements, AreEmptyWithoutTheStoreCore)
{
    setProfileValue("account.ini", "account/privileges", "fabel_mind");
    setProfileValue("account.ini", "products/40", 1);
    removePlugin("kfabelcorelite");
    EXPECT_TRUE(queryHeldPrivileges().isEmpty());
    EXPECT_TRUE(queryMerchandiseSkuExpiry().isEmpty());
}

} // namespace
