/*
 * Runs the add-on and the shell against a scripted server whose replies carry marked secrets, then
 * searches the files in the profile's "logs" folder for the marks. The fixture supplies the
 * triggers, a failing template download and a download held open by a gate, and the search itself,
 * logsHolding. Logs are written while the event loop runs, so a test waits for a new record or
 * line before it searches; a search made too early would find nothing and pass. The later tests
 * turn to values that are hard to keep withheld: repeated in refusals, cut off at the line limit,
 * replaced, or followed by many newer ones.
 */
#include "tests/bridge/bridgetest.h"

#include "core/services/accountcookies.h"
#include "core/services/reporting.h"
#include "mindtoppt/kmindconvertpptdlg.h"
#include "service/kencryptedsessionmgr.h"
#include "service/kvireosketcheryhelper.h"

#include <vireohost/window/kvireocentralarea.h>
#include <zeb/guardlet.h>
#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QDir>
#include <QJsonArray>

namespace {

/// Every way of the add-on and the shell to the files in "logs", each with a reply or a request
/// that carries a secret in a form of its own.
class Logs : public BridgeTest
{
protected:
    // The count covers the whole test so far, so callers read it before the trigger and wait for
    // that number plus one. With >= a trigger that writes several records still ends the wait.
    [[nodiscard]] bool waitForMonitorRecords(int count) const
    {
        return waitFor([&] { return monitorRecords().size() >= count; });
    }

    /// A template that the converter fails to download.
    void downloadTemplate(const QString &url)
    {
        // The ASSERT macros return without a value, which is why this helper is void; a failed one
        // leaves the helper, and the calling test goes on.
        auto *dialog = new KMindConvertPptDlg(window(), "the-session", "7", "5", "3", "Map");
        dialog->loadConvertPage();
        dialog->show();
        PageDriver page(dialog);
        ASSERT_TRUE(page.waitForPage("/mindline-to-ppt/v1/"));
        // The answer to the file dialog is arranged before the page asks for a path. The chosen
        // file already exists, with "old" as its content.
        chooseInFileDialog(writeFile("out/plan.pptx", "old"));
        page.call("selectSaveFilePath", {{"name", "plan"}});
        const int earlier = int(monitorRecords().size());
        page.call("openTemplate", {{"url", url}});
        ASSERT_TRUE(waitForMonitorRecords(earlier + 1));
        // The dialog stays until the failure is recorded; deleting it sooner could end the
        // download before there is anything to log.
        delete dialog;
    }

    /// A download with a ticket, which fails with a refusal that repeats it once the gate opens.
    void startDownloadUntil(const Gate &gate)
    {
        // The reply waits for the gate, so the caller decides what happens between the request and
        // the refusal.
        server.on("GET /files/*",
                  heldBy(gate, json(R"({"msg": "The ticket T1CK3TB0DY has expired"})", 403)));
        openView();
        chooseInFileDialog(scratchPath("deck.pptx"));
        // Listening starts before the download does, so that a quick callback is not missed.
        editor.listen("done");
        editor.start("download", {{"url", server.url("/files/deck.pptx?ticket=T1CK3TB0DY")},
                                  {"showDialog", true},
                                  {"filename", "deck.pptx"},
                                  {"callback", "done"}});
        // From here on the transfer is running and its reply is held back, which is the state the
        // callers build on.
        ASSERT_TRUE(waitForRequests("GET /files/*"));
    }

    /// The names of the files in "logs" that hold any of the texts.
    static QStringList logsHolding(const QStringList &secrets)
    {
        // An entry reads "file name: secret", so a comparison with an empty list prints where the
        // leak is. Matching is exact on UTF-8 bytes: a percent-encoded or JSON-escaped form of a
        // secret counts only if it is listed too.
        QStringList found;
        // A missing folder gives an empty list as well, so the result means something only once a
        // log has been written.
        for (const QFileInfo &log : QDir(zeb::profile::path("logs")).entryInfoList(QDir::Files)) {
            const QByteArray content = readFile(log.filePath());
            for (const QString &secret : secrets) {
                if (content.contains(secret.toUtf8()))
                    found << log.fileName() + ": " + secret;
            }
        }
        return found;
    }
};

TEST_F(Logs, HoldNoSecretInAnyForm)
{
    // The routes are set once for all cases. The marks differ from case to case, so a hit names
    // the case that leaked.
    server.on("GET /mindline-to-ppt/v1/", html());
    server.on("GET /templates/*", json(R"({"result": "expired"})", 403));
    server.on(kPrivateGroupRoute,
              json(R"({"msg": "sign in at https://h/login?ticket=L00KUP&from=x"})", 401));
    // The raw string sends the backslashes as they stand, so the address arrives as
    // "https:\/\/h\/login", a form that a plain search for "://" does not see.
    server.on("GET /api/v3/editor/sketchery/*",
              json(R"({"result": "error", "login": "https:\/\/h\/login?ticket=3D1T0R"})", 500));
    server.on(kSessionRoute, json(R"({"login": "https://h/login?ticket=S3SS10N"})", 401));

    // `run` sets off the logging and returns when it has happened; `secrets` is searched for right
    // after.
    struct Case
    {
        const char *shape;
        QStringList secrets;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a template whose ticket holds a blank, answered 403",
         {"t1ck3t", "S3CR3T", "wide"},
         [&] {
             // The "%20" may be logged decoded, as "t1ck3t S3CR3T". The halves are listed apart so
             // that a filter that stops at the blank is caught by the second. "wide" is listed
             // because no query value may stay, not just the ticket's.
             downloadTemplate(server.url("/templates/deck.pptx?ticket=t1ck3t%20S3CR3T&size=wide"));
         }},
        {"a failed group lookup, whose body names a sign-in address",
         {"L00KUP"},
         [&] {
             openView();
             const int earlier = int(monitorRecords().size());
             editor.start("getFiles", {{"from", 0}, {"count", 50}});
             ASSERT_TRUE(waitForMonitorRecords(earlier + 1));
         }},
        {"a session request answered 401, whose JSON names a sign-in address",
         {"S3SS10N"},
         [&] {
             KEncryptedSessionMgr::instance()->request();
             // This case is awaited through the text log, where the status of the refusal shows
             // up.
             ASSERT_TRUE(waitFor([&] { return logText().contains("httpStatusCode: 401"); }));
         }},
        {"an editor address answered 500, with the escaped slashes of JSON",
         {"3D1T0R"},
         [&] {
             const int earlier = int(monitorRecords().size());
             KVireoSketcheryHelper::instance()->requestEditorUrl("5", "7");
             ASSERT_TRUE(waitForMonitorRecords(earlier + 1));
         }},
        {"shell calls with a JSON object, a list and a JSON array",
         {"0BJ3CT", "L1ST", "4RR4Y"},
         [&] {
             // The secret sits in JSON that is itself a string argument, one level deeper than the
             // call's own arguments.
             QMetaObject::invokeMethod(app->vireoAppRunner(), "on_processHost_vireoRunApp",
                                       Q_ARG(QString, "app"), Q_ARG(QString, "entry"),
                                       Q_ARG(QString, R"({"user": {"session": "0BJ3CT"}})"));
             zeb::guardlet::KProcess::StartDetach("/bin/true", {"--ticket=L1ST"}, {}, nullptr);
             QMetaObject::invokeMethod(
                 window()->centralArea()->addPage(KVireoPluginWidget::Fabel, {}, {}),
                 "commonFabelPageShowDetail", Q_ARG(QString, "detail"),
                 Q_ARG(QString, R"([{"ticket": "4RR4Y"}])"));
             // Without a recorded call the search would have nothing to find, so the record is
             // proved first.
             ASSERT_EQ(shellCalls("commonFabelPageShowDetail").size(), 1);
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.shape);
        test.run();
        EXPECT_EQ(logsHolding(test.secrets), QStringList());
    }
    // What the records are about stays.
    EXPECT_TRUE(logText().contains("/templates/deck.pptx?ticket=&size= - server replied:"));
    // The list keeps its one entry although the text in it is withheld. If no call was recorded,
    // value(0) is an empty object and the count is 0, so the check fails instead of crashing.
    EXPECT_EQ(shellCalls("StartDetach").value(0)["arguments"].toArray().size(), 1);
}

TEST_F(Logs, WithholdWhatTheAddOnHoldsWhereverARefusalRepeatsIt)
{
    // Takes all that follows the first "=", so a value with "=" in it stays whole: "n=ab=c" gives
    // "ab=c".
    const QString cookie = accountCookie().section('=', 1);
    // The slash, the plus and the blank are written differently in plain text, in percent-encoding
    // and in JSON, so one value yields the three forms listed next.
    const QString session = "S3SS/10N+V4LU3 x";
    const QStringList secrets{cookie, session, "S3SS%2F10N%2BV4LU3%20x", R"(S3SS\/10N+V4LU3 x)",
                              "T1CK3TB0DY"};
    // The session stands under "for" and "was", names that do not mark a secret; only the value
    // itself can give it away.
    server.on("GET /api/v3/editor/sketchery/*",
              json(R"({"msg": "cookie )" + cookie.toUtf8()
                       + R"( is unknown", "for": "S3SS%2F10N%2BV4LU3%20x",
                       "was": "S3SS\/10N+V4LU3 x"})",
                   403));
    server.on("GET /files/*", json(R"({"msg": "The ticket T1CK3TB0DY has expired"})", 403));

    KEncryptedSessionMgr *sessions = KEncryptedSessionMgr::instance();
    // The same cookie between plain words, inside JSON quotes and behind an equals sign written as
    // an HTML character reference.
    const QByteArray refusals[] = {"no account signs in with " + cookie.toUtf8(),
                                   "session " + cookie.toUtf8() + " has expired",
                                   R"({"auth":")" + cookie.toUtf8() + R"("})",
                                   "quelm_sid&#61;" + cookie.toUtf8()};
    for (const QByteArray &refusal : refusals) {
        SCOPED_TRACE(refusal.toStdString());
        server.on(kSessionRoute, json(refusal, 401));
        // The log grows from round to round, so the number of refusals is taken anew each time and
        // must rise before the search.
        const int earlier = int(logText().count("httpStatusCode: 401"));
        sessions->request();
        ASSERT_TRUE(waitFor([&] { return logText().count("httpStatusCode: 401") > earlier; }));
        EXPECT_EQ(logsHolding(secrets), QStringList());
    }
    EXPECT_TRUE(logText().contains("content: no account signs in with (withheld)"));

    // The JSON escape "\/" decodes to "/", so the session that is then held equals `session`.
    server.on(kSessionRoute,
              json(R"({"accountid": "a1", "encrypted_session": "S3SS\/10N+V4LU3 x"})"));
    sessions->request();
    // The next refusals repeat the session, so it must be held before they are asked for.
    ASSERT_TRUE(waitFor([&] {
        QString held;
        return sessions->getEncryptedSession(held);
    }));
    const int earlier = int(monitorRecords().size());
    KVireoSketcheryHelper::instance()->requestEditorUrl("5", "7");
    ASSERT_TRUE(waitForMonitorRecords(earlier + 1));
    openView();
    chooseInFileDialog(scratchPath("deck.pptx"));
    EXPECT_EQ(
        callWithCallback("download", {{"url", server.url("/files/deck.pptx?ticket=T1CK3TB0DY")},
                                      {"showDialog", true},
                                      {"filename", "deck.pptx"}})["result"],
        "failed");

    EXPECT_EQ(logsHolding(secrets), QStringList());
    // The ticket is gone twice, for two reasons: in the address as a query value, and in the body
    // because it is the value that the address carried.
    EXPECT_EQ(monitorRecords().constLast()["message"],
              "url:" + server.url("/files/deck.pptx?ticket=")
                  + R"(,msg:{"msg": "The ticket (withheld) has expired"})");
}

TEST_F(Logs, WithholdWhatTheCutOfALineLeavesOfAHeldValue)
{
    const QString cookie = accountCookie().section('=', 1);
    KEncryptedSessionMgr *sessions = KEncryptedSessionMgr::instance();
    // Waits for two more mentions of the status, so that what one refusal logs is complete before
    // the next is sent.
    const auto refuse = [&](const QByteArray &body) {
        server.on(kSessionRoute, json(body, 401));
        const int earlier = int(logText().count("httpStatusCode: 401"));
        sessions->request();
        ASSERT_TRUE(waitFor([&] { return logText().count("httpStatusCode: 401") >= earlier + 2; }));
    };
    // Where the body starts in the message of the warning.
    refuse("M4RK");
    const QString warning = logText().split('\n').filter("content: M4RK").constLast();
    // Measured from "errorCode: ", where the message begins; whatever the log puts before it in
    // the line does not count.
    const int bodyStart = int(warning.indexOf("M4RK") - warning.indexOf("errorCode: "));

    // Each cookie withheld before it makes the line shorter, so that the cut falls well within it.
    const QByteArray earlier = (cookie.toUtf8() + ' ').repeated(10);
    // Moves the cut through the last cookie one character at a time, from one character kept to
    // all but one.
    for (int kept = 1; kept < cookie.size(); ++kept) {
        // Makes the last cookie start `kept` characters before 64 KiB. With a body start of 100, a
        // cookie of 20 characters and kept = 5, the ten cookies with their blanks take 210 and the
        // padding 65221, so the cookie starts at 65531 and five characters lie before 65536.
        const int padding = 64 * 1024 - bodyStart - int(earlier.size()) - kept;
        refuse(earlier + QByteArray(padding, '-') + cookie.toUtf8() + "----");
    }
    for (const QString &line : logText().split('\n').filter("content: (withheld) ")) {
        // Once the marks are removed, only the padding and the blanks between the cookies may
        // remain; any other character is a piece of the cookie.
        const QString body = line.section("content: ", -1).remove("(withheld)");
        EXPECT_EQ(body.count('-') + body.count(' '), body.size()) << line.right(60).toStdString();
    }
}

/// One address brings more values than the filter once kept, each starting with `tag`.
void withholdManyNewerValues(const QString &tag = "V4LU3N0")
{
    // The item number goes into the value too, so that all 520 differ: item 3 adds "v3=V4LU3N03&".
    QString address = "http://h/many?";
    for (int item = 0; item < 520; ++item)
        address += QString("v%1=%2%1&").arg(QString::number(item), tag);
    withholdAddressValuesInReports(address);
}

TEST_F(Logs, KeepWithholdingATransfersTicketAndAReplacedCookie)
{
    Gate gate;
    startDownloadUntil(gate);
    // These arrive between the request and its refusal, while the ticket is still in use.
    withholdManyNewerValues();
    gate.open();
    // The refusal repeats the ticket as the transfer ends.
    EXPECT_EQ(editor.waitForCallback("done")["result"], "failed");

    // A new cookie is a change of the account: the page leaves, and nothing more is answered.
    const QString replaced = accountCookie().section('=', 1);
    // The old cookie is first made known as the account's, then replaced in the profile; the
    // second call brings in its successor. `replaced` was read before that, as the profile no
    // longer gives it afterwards.
    withholdAccountCookies(server.url("/api"));
    setProfileValue("account.ini", "account/cookie", "quelm_sid=N3WC00K13V4LU3");
    withholdAccountCookies(server.url("/api"));
    zeb::profile::recordShellCall("note", {}); // The shell's own records follow the change too.
    withholdManyNewerValues("M0R3V4LU3");

    // Neither value follows a name and "=", so only the filter's memory of the values can withhold
    // them.
    logWarning("test", "cookie " + replaced + ", ticket T1CK3TB0DY");
    EXPECT_EQ(logsHolding({"T1CK3TB0DY", replaced}), QStringList());
    EXPECT_TRUE(logText().contains("cookie (withheld)"));
}

TEST_F(Logs, WithholdARunningTransfersValuesHoweverManyComeAfter)
{
    Gate gate;
    startDownloadUntil(gate);
    // More than the filter keeps of the values that no transfer uses, whatever their age.
    for (char16_t item = 'a'; item < 'a' + 17; ++item)
        withholdAddressValuesInReports("http://h/big?v=" + QString(1 << 19, QChar(item)));

    // By now the ticket is older than 17 values of 524288 characters each; its use by the running
    // transfer is what must keep it withheld.
    gate.open();
    EXPECT_EQ(editor.waitForCallback("done")["result"], "failed");
    EXPECT_EQ(logsHolding({"T1CK3TB0DY"}), QStringList());
}

TEST_F(Logs, WithholdTheAccountsCookieWhileItIsCurrentWhateverCookiesAPageSets)
{
    // The shell withholds the cookie in its own records as it writes them: none is written from
    // here on.
    const QByteArray shellRecords = readFile(zeb::profile::path("logs/shell.jsonl"));
    const QString current = "C0RR3NTC00K13V4LU3";
    setProfileValue("account.ini", "account/cookie", "quelm_sid=" + current);
    withholdAccountCookies(server.url("/api"));
    // Of the account's name, where the account's cookie does not go.
    QNetworkAccessManager network;
    // Nothing is sent; attaching the cookies to the request is enough to make their values known.
    QNetworkRequest elsewhere(QUrl("http://elsewhere.invalid/page"));
    // The page's cookie bears the same name as the account's, so the one must not take the other's
    // place.
    attachRequestCookies(network.cookieJar(), elsewhere, QNetworkAccessManager::GetOperation,
                         {{"quelm_sid", "P4G3C00K13V4LU3"}}, {});
    withholdManyNewerValues();

    logWarning("test", QString("cookies %1 and %2").arg(current, "P4G3C00K13V4LU3"));
    // Shows that the shell wrote nothing since, so that the search below judges the add-on's own
    // withholding.
    ASSERT_EQ(readFile(zeb::profile::path("logs/shell.jsonl")), shellRecords);
    EXPECT_EQ(logsHolding({current, "P4G3C00K13V4LU3"}), QStringList());
}

TEST_F(Logs, OfTheShellHoldNoSecretOfTheAddOnOrThePage)
{
    const QString session = "S3SS10NV4LU3";
    server.on(kSessionRoute,
              json(R"({"accountid": "a1", "encrypted_session": ")" + session.toUtf8() + R"("})"));
    KEncryptedSessionMgr::instance()->request();
    ASSERT_TRUE(waitFor([&] {
        QString held;
        return KEncryptedSessionMgr::instance()->getEncryptedSession(held);
    }));
    openView({}, window());
    const QString appSecret = zeb::secret("appSecret");
    // The session as a value under two names, as a fragment and as a path segment, and the secret
    // of the app as a path segment. In a path no name hints at a secret, so the value must be
    // known.
    for (const QString &url : {"https://h/share?s=" + session, "https://h/share?sid=" + session,
                               "https://h/share#" + session, "https://h/s/" + session + "/view",
                               "https://h/app/" + appSecret})
        editor.call("common.util.innerOpenUrl", {{"url", url}});
    // These two values are new to the add-on, so the names of the arguments alone must get them
    // withheld.
    editor.call("common.account.login", {{"password", "P4SSW0RD"}, {"appSecret", "4PPS3CR3T"}});

    EXPECT_EQ(logsHolding({session, appSecret, "P4SSW0RD", "4PPS3CR3T"}), QStringList());
    const QList<QJsonObject> opened = shellCalls("addBrowserPage");
    ASSERT_EQ(opened.size(), 5);
    // Index 3 is the fourth address: just the one segment is replaced, and the path around it
    // stays readable.
    EXPECT_EQ(opened[3]["url"], "https://h/s/(withheld)/view");
    EXPECT_EQ(shellCalls("login").value(0),
              (QJsonObject{{"password", "(withheld)"}, {"appSecret", "(withheld)"}}));
}

TEST_F(Logs, AnEventCarriesNoMoreThanALogLine)
{
    openView();
    // The name is 4 MiB long and starts with a secret item, so it needs both the filter and the
    // cut.
    const QString name = "ticket=T1CK3T&" + QString(4 * 1024 * 1024, 'n');
    EXPECT_EQ(editor.call(name), PageDriver::kRejected);

    const QList<QByteArray> lines = readFile(zeb::profile::path("logs/events.jsonl")).split('\n');
    ASSERT_GE(lines.size(), 1);
    // The 200 bytes leave room for what the record holds besides the name.
    EXPECT_LE(lines[0].size(), 64 * 1024 + 200);
    const QString method = events("vas_sk_blackcall").value(0)["method"].toString();
    EXPECT_TRUE(method.startsWith("ticket=(withheld)&nnn"));
    EXPECT_EQ(events("vas_sk_blackcall").value(0)["type"], "outwhitelist");
}

} // namespace
