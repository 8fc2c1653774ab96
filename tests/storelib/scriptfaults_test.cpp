#include "storelib/http/kfabelcommonhttpaccess.h"
#include "tests/storelib/storepagetest.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kdomainmgr.h>
#include <tsulite/app/kpluginmanager.h>
#include <vireohost/apps/kvireoprocesshost.h>
#include <zeb/profile.h>

#include <QDialog>
#include <QDirIterator>
#include <QMetaMethod>

#include <random>

namespace {

/// Every argument that any of the store's script methods reads.
constexpr char kArgumentNames[] =
    "action appId apptype bEncode bNormal bRawData bReport callback channelCode command cookie "
    "data defaultValue entry eraseHisCookie extra extraData filePath fontNames forcePopup "
    "forcePopupMode forceUpdate from handler header key level md5 mode noCache openmode "
    "pageMoveToNext pageType path plugin pluginName reportInfo resType session_id targetPage text "
    "timeOut timeout type url urlEncode value visible";

QStringList scriptMethods(const QMetaObject &type, const QString &prefix = {})
{
    QStringList names;
    for (int index = type.methodOffset(); index < type.methodCount(); ++index) {
        if (type.method(index).parameterTypes() == QByteArrayList{"KxWebViewJSContext&"})
            names << prefix + type.method(index).name();
    }
    return names;
}

class StoreScriptFaults : public StorePageTest
{
protected:
    StoreScriptFaults()
    {
        m_dialogCloser.callOnTimeout([] {
            if (auto *dialog = shown<QDialog>())
                dialog->reject();
        });
        m_dialogCloser.start(0);
    }

    static QStringList storeMethods()
    {
        return scriptMethods(KFabelCommonJsApi::staticMetaObject)
               + scriptMethods(KxFabelResourceHandler::staticMetaObject, "fabel.resource.");
    }

    QJsonArray hostileValues() const
    {
        QJsonArray values = parsed(R"([null, true, 0, -1, 1e308, -1e308, 0.5, "", "/", "//", "%1%2",
            "../../../../escaped", "a\r\nb\u0000c", "\ud800", "');alert(1)//", "<img src=x>",
            "file:///etc/passwd", "/dev/zero", "objectName", "popup", "emedd", "pageFabel", "scrivo",
            "kfabelresource", [], [[null, {}], 1], {"": null, "a": {"b": [1]}, "\n": "\n"}])")
                                .toArray();
        values << QString("ab ").repeated(20'000) << server.url("/api");
        return values;
    }

    /// Calls each method with no arguments, with all of them alike, and with seeded mixtures.
    void abuse(const QStringList &methods)
    {
        const QJsonArray values = hostileValues();
        QList<QJsonObject> argumentSets{{}};
        std::mt19937 random(20240229);
        for (int round = 0; round < values.size() + 12; ++round) {
            QJsonObject args;
            for (const QString &name : QString(kArgumentNames).split(' '))
                args[name] = values[round < values.size() ? round : int(random() % values.size())];
            argumentSets << args;
        }

        KxWebViewAsynJSObject *target = widget->jsApi();
        for (const QString &method : methods) {
            SCOPED_TRACE(qPrintable(method));
            const QVariant wasLoggedIn = profileValue("account.ini", "account/loggedin");
            page.markPage();
            for (const QJsonObject &args : argumentSets) {
                KxWebViewJSContext context;
                context.parse(method, {}, args.toVariantMap());
                EXPECT_NO_THROW(EXPECT_TRUE(target->handleMethod(method, context, true)));
            }
            // The page leaves at an account change, and comes again for the next account.
            if (profileValue("account.ini", "account/loggedin") != wasLoggedIn) {
                ASSERT_TRUE(page.waitForAnotherPage());
            }
            EXPECT_NE(page.call(method, argumentSets.last()), PageDriver::kRejected);
        }
    }

    void expectNoSessionInTheLogs()
    {
        const QByteArray session = accountCookie().section('=', 1).toUtf8();
        for (QDirIterator logs(zeb::profile::path("logs"), QDir::Files); logs.hasNext();) {
            const QString path = logs.next();
            EXPECT_FALSE(readFile(path).contains(session)) << qPrintable(path);
        }
    }

private:
    QTimer m_dialogCloser;
};

TEST_F(StoreScriptFaults, TheFullObjectSurvivesHostileArguments)
{
    openTab(window(), KVireoPluginWidget::Scrivo);
    openStorePage();
    ASSERT_GT(storeMethods().size(), 60);
    abuse(storeMethods());
    expectNoSessionInTheLogs();
}

TEST_F(StoreScriptFaults, TheSafeObjectSurvivesHostileArguments)
{
    PosterPageApi full(nullptr, nullptr);
    openSafePage(&full);
    abuse(scriptMethods(KFabelSafeCommonJSAPI::staticMetaObject));
    expectNoSessionInTheLogs();
}

TEST_F(StoreScriptFaults, TheFullObjectDoesWithoutEveryService)
{
    for (const char *plugin : {"kfabelcorelite", "kfabelbase", "kfabelresource", "appcasebox"})
        removePlugin(plugin);
    openStorePage();
    server.on("GET /api", json("[1]"));
    const QJsonObject request{{"url", server.url("/api")}, {"cookie", QJsonObject{{"a", "1"}}}};
    EXPECT_EQ(replyTo("httpGet", request)["result"]["data"], parsed("[1]"));
    EXPECT_EQ(server.requests("GET /api").first().headers["cookie"], "a=1");
    EXPECT_EQ(page.call("ssePost", request), parsed("{}"));
    expectAnswers({
        {"openFontLicenseDlg", "{}", "null"},
        {"getCommonProperty", R"({"key": "k"})", "null"},
        {"openFabelUnifyPayDlg", R"({"url": "https://pay.example/"})", "null"},
        {"openFabelPage", R"({"openmode": "emedd", "pluginName": "p"})",
         R"({"result": false, "message": "OpenPluginFabelCommonPage failed"})"},
    });
    EXPECT_TRUE(logText().contains("fabelcorelite is nullptr"));

    qDeleteAll(QObjectList{app->getDomainMgr(), app->getAccountSDK(), app->getPluginMgr(),
                           app->processHost(), app->vireoAppRunner(), app->vireoSkin(),
                           KDcInfoC::instance()});
    abuse(storeMethods());
}

TEST_F(StoreScriptFaults, RequestsInFlightGoWithTheObject)
{
    openStorePage();
    Gate answers;
    for (const char *route : {"* /held", "GET */all_info_v6"})
        server.on(route, heldBy(answers, bytes("data: late\n\n")));
    // This query is still in flight when the application has gone.
    server.on("GET */profession_v2", heldBy(Gate(), json("{}")));
    page.call("getUserProfessionNew");
    const QJsonObject held{{"url", server.url("/held")}, {"callback", "reply"}};
    for (const char *method : {"httpGet", "httpPost", "httpDelete", "getUserAccountInfoState"})
        page.call(method, held);
    QJsonObject session = page.call("ssePost", held).toObject();
    session["callback"] = "reply";
    page.call("sseRead", session);
    ASSERT_TRUE(waitFor([this] { return server.requests("* /held").size() == 4; }));
    page.call("logout");

    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply *reply : api->findChildren<QNetworkReply *>())
        replies << reply;
    ASSERT_EQ(replies.size(), 3);
    widget.reset();
    EXPECT_EQ(replies.count(nullptr), 3);

    // The late answers find nobody, and the next page is served as usual.
    answers.open();
    openStorePage();
    EXPECT_EQ(replyTo("getUserAccountInfoState", {})["result"]["state"], "data: late\n\n");
    EXPECT_EQ(page.received("reply").size(), 1);
}

} // namespace
