// The profile, the plug-in configuration, the download library and other services of the platform.

#include "tests/support/filesizelimit.h"
#include "tests/support/suitetest.h"

#include <kbase/xcom.h>
#include <kdownload/kdownloadtask.h>
#include <tsulite/app/kcefviewmanager.h>
#include <tsulite/app/kfabelresnetworksdk.h>
#include <tsulite/app/kxloggerlite.h>
#include <zeb/pluginconfig.h>
#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QDir>
#include <QNetworkReply>

namespace {

using Profile = SuiteTest;

TEST_F(Profile, IsPrivateAndKeepsItsSecrets)
{
    EXPECT_EQ(
        toolOutput("stat", {"-c", "%a", zeb::profile::path(), zeb::profile::path("secrets.ini")}),
        "700\n600\n");
    const QByteArray key = QByteArray::fromBase64(zeb::secret("storeRsaPublicKey").toLatin1());
    EXPECT_TRUE(toolOutput("openssl", {"pkey", "-pubin", "-inform", "DER", "-text"}, key)
                    .contains("2048 bit"));

    const QString secret = zeb::secret("appSecret");
    EXPECT_EQ(secret.size(), 64);
    ASSERT_TRUE(zeb::profile::open(zeb::profile::path()));
    EXPECT_EQ(zeb::secret("appSecret"), secret);
}

TEST_F(Profile, AMessageCannotForgeALogLine)
{
    KxLoggerLite::writeInfo("page", "one\n[Error] two");
    EXPECT_EQ(logText().count('\n'), 1);
}

TEST_F(Profile, KeepsALogWithinItsBoundHoweverMuchIsWritten)
{
    constexpr qint64 kPart = 8 * 1024 * 1024;
    const QString text(60 * 1024, 'x');
    for (int line = 0; line < 700; ++line) // About 41 MiB.
        KxLoggerLite::writeInfo("page", QString("%1 %2").arg(line).arg(text));

    // The current part and three older ones, each nearly full.
    const QStringList parts = QDir(zeb::profile::path("logs")).entryList({"vireo.log*"});
    EXPECT_EQ(parts, (QStringList{"vireo.log", "vireo.log.1", "vireo.log.2", "vireo.log.3"}));
    for (const QString &older : parts.mid(1)) {
        const qint64 size = QFileInfo(zeb::profile::path("logs/" + older)).size();
        EXPECT_LE(size, kPart);
        EXPECT_GT(size, kPart - 2 * text.size());
    }
    EXPECT_TRUE(logText().trimmed().split('\n').constLast().contains("[page] 699 xxx"));
    EXPECT_TRUE(readFile(zeb::profile::path("logs/vireo.log.1")).endsWith("xx\n"));
}

TEST_F(Profile, PluginsAreInstalledOnDemandAndOnlyByPlainNames)
{
    const QString name = "kwebmindconvertppt";
    EXPECT_TRUE(kpluginconfig::isPluginConfiged(name, {}));
    EXPECT_EQ(kpluginconfig::getPluginPath(name, {}), "");
    EXPECT_TRUE(kpluginconfig::installPlugin(name));
    EXPECT_TRUE(QFile::exists(kpluginconfig::getPluginPath(name, {}) + "/entry.html"));
    EXPECT_EQ(filesBeside(kpluginconfig::getPluginPath(name, {})), QStringList{name});

    removePlugin(name);
    for (const QString &absent : QStringList{name, "", "..", "../addons/knetwork", "unknown"})
        EXPECT_FALSE(kpluginconfig::installPlugin(absent)) << qPrintable(absent);
}

class Download : public SuiteTest
{
protected:
    /// The error code, or 0. `data` receives what the task kept of the body.
    static int run(const QString &url, const QString &savePath,
                   const QMap<QString, QString> &headers = {}, QByteArray *data = nullptr)
    {
        KDownloadParams params;
        params.setUrl(url);
        params.setSavePath(savePath);
        for (auto it = headers.begin(); it != headers.end(); ++it)
            params.setHeader(it.key(), it.value());

        QList<int> outcomes;
        KDownloadTask task;
        QObject::connect(&task, &KDownloadTask::onSuccess, [&] { outcomes << 0; });
        QObject::connect(
            &task, &KDownloadTask::onError,
            [&](TASKID, const KDownloadErrorInfo &error) { outcomes << error.errorCode; });
        task.attach(KDownloadMgr::defaultInstance()->createTask(params));
        task.run();
        EXPECT_TRUE(outcomes.isEmpty());
        EXPECT_TRUE(waitFor([&] { return !outcomes.isEmpty(); }));
        drainEvents();
        EXPECT_EQ(outcomes.size(), 1);
        if (data)
            *data = task.getData();
        return outcomes.value(0, -1);
    }
};

TEST_F(Download, ReplacesItsTargetOnlyWithAWholeFile)
{
    const QString target = writeFile("plan.png", "old");
    server.on("GET /cut", cutOffAfter(1000));
    server.on("GET /refused", json("{}", 500));
    server.on("GET /moved", redirectTo("/whole"));
    server.on("GET /whole", bytes("new"));

    for (const QString &url : {server.url("/cut"), server.url("/refused"),
                               ScriptedServer::refusingUrl(), QString("file:///etc/passwd")}) {
        EXPECT_NE(run(url, target), 0) << qPrintable(url);
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(filesBeside(target), QStringList{"plan.png"});
    }
    EXPECT_NE(run(server.url("/whole"), scratchPath("missing/plan.png")), 0);
    EXPECT_EQ(run(server.url("/moved"), target), 0);
    EXPECT_EQ(readFile(target), "new");
}

TEST_F(Download, KeepsOnlyTheStartOfARefusal)
{
    constexpr int kKept = 64 << 10;
    QByteArray refusal(64 << 20, 'x');
    for (int i = 0; i < refusal.size(); i += 1000)
        refusal[i] = char('a' + i / 1000 % 26);
    server.on("GET /refused", json(refusal, 500));

    const QString target = scratchPath("plan.png");
    for (const QString &savePath : {QString(), target}) {
        QByteArray kept;
        EXPECT_EQ(run(server.url("/refused"), savePath, {}, &kept),
                  QNetworkReply::InternalServerError);
        EXPECT_EQ(kept.size(), kKept);
        EXPECT_TRUE(kept == refusal.left(kKept));
        EXPECT_EQ(filesBeside(target), QStringList());
    }
}

TEST_F(Download, NeitherLeaksACookieNorSendsAForgedHeader)
{
    ScriptedServer foreign;
    server.on("GET /away", redirectTo(foreign.url("/steal")));
    EXPECT_NE(run(server.url("/away"), {}, {{"Cookie", "sid=1"}, {"X-Note", "a\r\nX-Forged: 1"}}),
              0);
    EXPECT_TRUE(foreign.requests().isEmpty());
    EXPECT_FALSE(server.requests().value(0).headers.contains("x-forged"));
}

// The caller's headers, credentials above all, are meant for its origin: once a redirect leaves it,
// they stay behind, even when a later one comes back.
TEST_F(Download, LeavesTheCallersHeadersBehindAtAnotherOrigin)
{
    ScriptedServer foreign;
    server.on("GET /near", redirectTo(server.url("/away")));
    server.on("GET /away", redirectTo(foreign.url("/there")));
    foreign.on("GET /there", redirectTo(server.url("/back")));
    server.on("GET /back", bytes("back"));
    const QMap<QString, QString> headers{
        {"Authorization", "Bearer secret"}, {"token", "t1"}, {"X-Page", "p"}};

    QByteArray body;
    EXPECT_EQ(run(server.url("/near"), {}, headers, &body), 0);
    EXPECT_EQ(body, "back");
    const HttpRequest sameOrigin = server.requests("GET /away").value(0);
    const HttpRequest elsewhere = foreign.requests("GET /there").value(0);
    const HttpRequest comeBack = server.requests("GET /back").value(0);
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        const QString name = it.key().toLower();
        EXPECT_EQ(sameOrigin.headers.value(name), it.value()) << qPrintable(name);
        EXPECT_FALSE(elsewhere.headers.contains(name)) << qPrintable(name);
        EXPECT_FALSE(comeBack.headers.contains(name)) << qPrintable(name);
    }
    EXPECT_EQ(elsewhere.headers.value("accept-encoding"), "gzip, deflate");
}

TEST_F(Download, OfAResourceIsSilentAndLeavesNoFileOnceCancelled)
{
    Gate gate;
    server.on("GET /deck", heldBy(gate, bytes(QByteArray(1 << 20, 'x')), 1 << 19));
    const QString target = scratchPath("new/deck.pptx");
    int percent = 0;
    bool ended = false;
    const auto onEnd = [&](auto &&...) { ended = true; };
    const QString taskId = KFabelResNetworkSDK::startDownload(
        {{server.url("/deck")}, target, {}, {}}, onEnd,
        [&](const QString &, int value) { percent = value; }, onEnd);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(target + ".fbltmp").size() > 0; }));

    KFabelResNetworkSDK::cancelDownload(taskId);
    gate.open();
    drainEvents();
    EXPECT_FALSE(ended);
    EXPECT_LE(percent, 50);
    EXPECT_EQ(filesBeside(target), QStringList());
}

using Platform = SuiteTest;

TEST_F(Platform, ALinkThatCannotBeSavedLeavesTheOldOne)
{
    const QString path = writeFile("plan.lnk", "old");
    void *object = nullptr;
    ASSERT_EQ(_XCoCreateInstance(CLSID_ShellLink, nullptr, 0, IID_IPersistFile, &object), S_OK);
    const kbase::ComPtr<IPersistFile> link(static_cast<IPersistFile *>(object));
    {
        const FileSizeLimit limit(10);
        EXPECT_EQ(link->Save(path.toStdWString().c_str(), TRUE), E_FAIL);
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(filesBeside(path), QStringList{"plan.lnk"});
}

TEST_F(Platform, AViewKeepsItsParentWhenAnEarlierOneGoes)
{
    KCefViewManager views;
    QWidget later;
    {
        QWidget earlier;
        views.setParentWidget("view", &earlier);
        views.setParentWidget("view", &later);
    }
    EXPECT_EQ(views.parentWidget("view"), &later);
}

} // namespace
