#include "storelib/profession/kuserprofessionhelper.h"
#include "tests/support/suitetest.h"

#include <tsulite/app/kdcinfoc.h>
#include <zeb/settings.h>

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

constexpr char kRoute[] = "GET /proxy/fabel/partner.php/api/startup/v2/pro_recommend/profession_v2";
constexpr char kGoodAnswer[] = R"({"result": "ok", "data": {"tag": "t%2", "group": ["a", "b"]}})";

qint64 daysAgo(double days)
{
    return QDateTime::currentMSecsSinceEpoch() - qint64(days * 24 * 3600 * 1000);
}

class Profession : public SuiteTest
{
protected:
    Profession() { settings.beginGroup("kuserprofession"); }

    void awaitAnswers(const QObject &helper)
    {
        ASSERT_TRUE(waitFor([&helper] { return helper.children().isEmpty(); }));
    }

    /// What a fresh helper knows at once, with a "?" after it when it has sent a query.
    QString ask()
    {
        KUserProfessionHelper helper;
        const QString known = helper.profession();
        const bool hasAsked = !helper.children().isEmpty();
        awaitAnswers(helper);
        return hasAsked ? known + '?' : known;
    }

    void stampCache(qint64 time)
    {
        const QString text = settings.value("groups").toStringList().value(0)
                             + settings.value("tag").toString() + QString::number(time);
        settings.setValue("timestamp", time);
        settings.setValue("md5",
                          QString(toolOutput("md5sum", {}, text.toUtf8()).left(32)).toUpper());
    }

    zeb::KPluginsSettings settings;
};

TEST_F(Profession, IsKeptForAWeekUnlessTheCacheIsDamaged)
{
    server.on(kRoute, json(kGoodAnswer));
    EXPECT_EQ(ask(), "_?");
    EXPECT_EQ(ask(), "t%2_a;b");
    const QUrlQuery query{QUrl(server.requests(kRoute).first().target)};
    EXPECT_EQ(query.queryItemValue("cv"), "tag_group");
    EXPECT_EQ(query.queryItemValue("rmsp"), "pc_common_client_" + KDcInfoCDetail::getVersion() + '_'
                                                + KDcInfoCDetail::getMC() + '_');
    EXPECT_EQ(query.queryItemValue("data", QUrl::FullyDecoded),
              R"({"hdid":")" + KDcInfoCDetail::getHdid() + R"("})");

    stampCache(daysAgo(6.99));
    EXPECT_EQ(ask(), "t%2_a;b");
    stampCache(daysAgo(7.01));
    EXPECT_EQ(ask(), "_?");

    const QVariantMap damages{{"tag", "x"},
                              {"groups", QStringList{"YTti", "YTti"}},
                              {"md5", ""},
                              {"timestamp", std::numeric_limits<qint64>::max()}};
    for (auto it = damages.begin(); it != damages.end(); ++it) {
        settings.setValue(it.key(), it.value());
        EXPECT_EQ(ask(), "_?") << qPrintable(it.key());
        EXPECT_EQ(ask(), "t%2_a;b");
    }
}

TEST_F(Profession, IsAskedAgainAfterAFailedTransferButNotAfterARefusal)
{
    for (const HttpReply &reply : {json(kGoodAnswer, 500), cutOffAfter(20, kGoodAnswer)}) {
        server.on(kRoute, reply);
        EXPECT_EQ(ask(), "_?");
        EXPECT_EQ(settings.allKeys(), QStringList());
    }
    for (const char *body : {"", "\xff<", "[1]", R"({"result": "ok"})",
                             R"({"result": "ok", "data": {"tag": [], "group": {"a": 1}}})",
                             R"({"result": "OK", "data": {"tag": "t"}})"}) {
        server.on(kRoute, json(body));
        EXPECT_EQ(ask(), "_?") << body;
        EXPECT_EQ(ask(), "_") << body;
        settings.remove({});
    }
    setDomain("fabelapiquelm", ScriptedServer::refusingUrl());
    EXPECT_EQ(ask(), "_?");
    EXPECT_EQ(settings.allKeys(), QStringList());
}

TEST_F(Profession, KeepsGroupMatchesForAWeek)
{
    const auto entry = [](const char *argument, qint64 time) {
        return QJsonObject{
            {"argInclude", argument}, {"bMatch", true}, {"tsLast", time}, {"result", "x||y"}};
    };
    const QJsonObject kept = entry("kept", daysAgo(6));
    const QJsonObject cache{{"caches", QJsonArray{entry("old", daysAgo(8)), kept, 7}}};
    settings.setValue("groupMatchQueryCache", QStringList{QJsonDocument(cache).toJson().toHex()});

    KUserProfessionHelper helper;
    server.on("GET /match", json(R"({"result": "ok", "data": ["a", "b"]})"));
    server.on("GET /refused", json(R"({"result": "no", "data": ["a"]})"));
    for (const QString name : {"match", "refused", "unknown"}) {
        KDownloadParams params;
        params.setUrl(server.url('/' + name));
        auto *task = new KDownloadTask(&helper);
        task->setProperty("argInclude", name);
        QObject::connect(task, SIGNAL(onSuccess(TASKID, QString)), &helper,
                         SLOT(onQueryGroupMatchSuccess(TASKID, QString)));
        QObject::connect(task, SIGNAL(onError(TASKID, KDownloadErrorInfo)), &helper,
                         SLOT(onQueryGroupMatchError(TASKID, KDownloadErrorInfo)));
        task->attach(KDownloadMgr::defaultInstance()->createTask(params));
        task->run();
    }
    awaitAnswers(helper);

    const QString hex = settings.value("groupMatchQueryCache").toStringList().value(0);
    const QJsonArray stored = object(QByteArray::fromHex(hex.toLatin1()))["caches"].toArray();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0], kept);
    EXPECT_EQ(stored[1]["result"], "a|b");
    EXPECT_EQ(stored[1]["bMatch"], true);
    EXPECT_EQ(stored[2]["argInclude"], "refused");
    EXPECT_EQ(stored[2]["bMatch"], false);
}

} // namespace
