/*
 * Calls the store page's script methods from a real page and compares each answer with the
 * expected JSON. openStorePage() builds the widget, its api object and the page. After that
 * page.call() waits for an answer, while page.start() is for calls whose answer comes late or
 * never. What a call does outside the page is read back from shellCalls(), events(), the log,
 * profile files and the scripted server. Settings that a page needs from its start are written
 * before openStorePage(), and the order inside expectAnswers() matters where one call stores what
 * the next one reads.
 */
#include "core/services/moduleidentity.h"
#include "storelib/local/deviceinfo.h"
#include "storelib/modules/storeinterfaces.h"
#include "tests/storelib/storepagetest.h"

#include <tsulite/app/kdcinfoc.h>
#include <tsulite/script/kxlocalstorage.h>
#include <tsulite/script/kxscriptchannel.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <zeb/dirs.h>

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QMetaMethod>
#include <QScreen>

#include <sys/stat.h>

using testing::HasSubstr;

namespace {

constexpr char kUserInfoRoute[] = "GET /proxy/client/user/v1/all_info_v6";

// Plays the widget that hosts the page. The api reaches it through these slots, and
// getDropMenuInfo() answers by filling the caller's map, so the call has to be direct.
class DropMenu : public QWidget
{
    Q_OBJECT

public slots:
    void setDropMenuHeight(bool normal) { m_normal = normal; }
    void getDropMenuInfo(QVariantMap &info) { info["normal"] = m_normal; }

private:
    bool m_normal = false;
};

using CommonJsApi = StorePageTest;

TEST(CommonJsApiTable, KeepsItsMethodsAtTheirIndices)
{
    const QMetaObject &type = KFabelCommonJsApi::staticMetaObject;
    // methodCount() includes inherited methods, so the offset is taken off to leave the class's
    // own 84, with indices 0 to 83.
    EXPECT_EQ(type.methodCount() - type.methodOffset(), 84);
    // A method added, removed or moved shifts those behind it, and the landmarks show roughly
    // where. Signatures are in Qt's normalised form, without const references.
    const std::pair<int, const char *> landmarks[] = {
        {5, "hideCloseButton()"},
        {25, "onHttpAccessDone(KFabelCommonHttpAccess*)"},
        {34, "onVipInfoChange(QVariantMap)"},
        {40, "onResDownloadError(QString,DownloadFailInfo)"},
        {60, "registPushUIEventHandler(KxWebViewJSContext&)"},
        {74, "onFpcCombConfigNotify(qlonglong,qlonglong)"},
        {78, "publishMsg(fabel::FunctionError,QString)"},
        {79, "onPublishApplyResult(ApplyResultInfo)"},
        {83, "CallbackToJS(QString,QString,bool)"}};
    for (const auto &[index, signature] : landmarks)
        EXPECT_EQ(type.method(type.methodOffset() + index).methodSignature(), signature);
}

TEST_F(CommonJsApi, ShowsItsWidgetLogsAndTakesThePushHandler)
{
    openStorePage();
    int shows = 0;
    QObject::connect(widget.get(), &KFabelCommonWebWidget::loadFinished, [&shows] { ++shows; });
    // Sent before the page has said that its script is ready. The message has to be kept and
    // delivered after onScriptReady.
    widget->callbackToJS("reply", {{"queued", true}});
    expectAnswers({{"onScriptReady", "{}", "null"}});
    EXPECT_EQ(nextReply(), parsed(R"({"result": {"queued": true}})"));

    expectAnswers({
        {"showWindow", "{}", "null"},
        {"webLoadFinish", "{}", "null"},
        {"notifyWebPageInitialed", "{}", "null"},
        {"dispatchMethod", R"({"a": 1})", "null"},
        {"httpGet", "{}", "null"},
        {"ssePost", "{}", "null"},
        {"writeLogInfo", R"({"text": "one", "level": "error"})", "null"},
        {"writeLogInfo", R"({"text": "two", "level": "Error"})", "null"},
        {"registPushUIEventHandler", R"({"handler": "onPush"})", "null"},
        {"registPushUIEventHandler", R"({"handler": ""})", "null"},
    });
    EXPECT_EQ(shows, 3);
    // One hook for two registrations: an empty handler name is answered but not taken.
    EXPECT_EQ(api->hooks, QStringList{"push:onPush"});
    // The level is matched by case: "error" is logged as Error, while "Error" is unknown and falls
    // back to Info.
    EXPECT_TRUE(logText().contains("[Error] [KFabelCommonJsApi] --XX jscall XX-- one"));
    EXPECT_TRUE(logText().contains("[Info] [KFabelCommonJsApi] --XX jscall XX-- two"));
    // These names are refused to the page; onHttpAccessDone is in the method table above, so being
    // listed there does not make a method callable.
    for (const char *notForPages : {"GetModuleName", "onHttpAccessDone", "cancelDownload"})
        EXPECT_EQ(page.call(notForPages), PageDriver::kRejected);
}

TEST_F(CommonJsApi, ChecksFilesAndFontsAndOpensOnlyWhatIsSafe)
{
    openStorePage();
    const auto exists = [this](const QString &path, const QString &md5) {
        return page.call("fileExistWithMD5", {{"filePath", path}, {"md5", md5}})["exist"];
    };
    // Exactly 5 × 1048576 = 5242880 bytes, the largest size whose digest is still compared. One
    // byte more and existence alone decides, so even a wrong digest gives true.
    const QString largest = writeFile("largest", QByteArray(5 << 20, 'x'));
    // md5sum prints 32 digits and then the file name, hence the cut. Upper case shows that the
    // case of the digest does not matter.
    EXPECT_EQ(exists(largest, toolOutput("md5sum", {largest}).left(32).toUpper()), true);
    EXPECT_EQ(exists(largest, "wrong"), false);
    EXPECT_EQ(exists(writeFile("larger", QByteArray((5 << 20) + 1, 'x')), "wrong"), true);
    // The kernel reports no size for this file, which goes on for hundreds of GiB.
    ASSERT_EQ(QFileInfo("/proc/self/pagemap").size(), 0);
    // Has to count as too large although its size reads 0, so the limit must hold for the bytes
    // read and not just for the reported size.
    EXPECT_EQ(exists("/proc/self/pagemap", "wrong"), true);
    // Opening a pipe without a writer would block, and /dev/zero has no end. Both are answered as
    // not existing, as neither is a regular file.
    ASSERT_EQ(mkfifo(qPrintable(scratchPath("pipe")), 0600), 0);
    for (const QString &path : {scratchPath("missing"), scratchPath("pipe"), QString("/dev/zero")})
        EXPECT_EQ(exists(path, "any"), false) << qPrintable(path);

    const QDir home(zeb::dirs::officeHome());
    home.mkpath("fabelFonts");
    // The content is no font at all: a file of the right name in this folder is enough for "Brush"
    // to be found.
    QFile::copy(largest, home.filePath("fabelFonts/Brush.ttf"));
    // Font names are matched by case, and a name with a path in it is refused even though it would
    // lead to the Brush file.
    expectAnswers({
        {"fileExistWithMD5", R"({"md5": "a"})",
         R"({"callstatus": "error", "errormsg": "input json invalid. no filePath or md5"})"},
        {"checkFontsExist", "{}",
         R"({"callstatus": "error", "errormsg": "input json invalid. no fontNames."})"},
        {"checkFontsExist", R"({"fontNames": []})", "{}"},
        {"checkFontsExist",
         R"({"fontNames": ["DejaVu Sans", "dejavu sans", "Brush", "../fabelFonts/Brush"]})",
         R"({"DejaVu Sans": true, "dejavu sans": false, "Brush": true,
             "../fabelFonts/Brush": false})"},
    });

    const QString program = writeFile("setup", "#!/bin/sh\n");
    // The execute bit is what matters here: a program must not be started through openLocalPath.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    for (const QString &path : {program, scratchPath("missing"), QString()})
        EXPECT_EQ(page.call("openLocalPath", {{"path", path}})["open"], false) << qPrintable(path);
    // A space, a percent sign and a hash have meanings in addresses, so this folder arrives intact
    // only if its path is escaped properly on the way.
    const QString folder = QFileInfo(writeFile("50% #1/a.txt", "a")).path();
    EXPECT_EQ(page.call("openLocalPath", {{"path", folder}})["open"], true);
    ASSERT_TRUE(waitFor([this] { return !desktopOpened().isEmpty(); }));
    // The full list holds the folder alone, which also shows that the refused paths were not
    // handed to the desktop.
    EXPECT_EQ(desktopOpened(), QStringList{folder});
}

TEST_F(CommonJsApi, KeepsSettingsAndDescribesTheDevice)
{
    openStorePage();
    // Run in order, as setters come before the getters that read them. Text values come back in
    // lower case, "ABC" as "abc" and "True, a" as "true, a", and plugin P is found again as p. A
    // value that was never set is an empty success, while a missing name is an error.
    expectAnswers({
        {"checkNetworkOnline", "{}", R"({"online": 1})"},
        {"getConfig", R"({"key": "x", "defaultValue": "ABC"})",
         R"({"message": "success", "value": "abc"})"},
        {"getConfig", R"({"defaultValue": "ABC"})", R"({"message": "error"})"},
        {"getCurrentSkinName", "{}", R"({"result": "light"})"},
        {"getPreviewIdVisible", "{}", R"({"visible": false})"},
        {"setPreviewIdVisible", R"({"visible": true})", R"({"status": "ok"})"},
        {"getPreviewIdVisible", "{}", R"({"visible": true})"},
        {"setPluginRegeditValue", R"({"plugin": "P", "key": "k", "value": "True, a"})",
         R"({"callstatus": "ok"})"},
        {"getPluginRegeditValue", R"({"plugin": "p", "key": "k"})",
         R"({"callstatus": "ok", "value": "true, a"})"},
        {"getPluginRegeditValue", R"({"plugin": "q", "key": "k"})",
         R"({"callstatus": "ok", "value": ""})"},
        {"getPluginRegeditValue", R"({"key": "k"})", R"({"callstatus": "error"})"},
        {"setPluginRegeditValue", R"({"plugin": "p"})", R"({"callstatus": "error"})"},
        {"setCommonProperty", R"({"key": "k", "value": {"a": [1]}})", "null"},
        {"getCommonProperty", R"({"key": "k"})", R"({"result": {"a": [1]}})"},
        {"getCommonProperty", R"({"key": "other"})", R"({"result": null})"},
        {"getCommonProperty", "{}", "null"},
        {"localStorageBatchGet", "{}", R"({"result": "[]"})"},
    });
    EXPECT_THAT(readFile(zeb::dirs::officeData() + "/fabel_poster_wall/common.ini").toStdString(),
                HasSubstr("previewIdVisible=1"));

    // Stored from outside the page, so the page and the application have to share one store.
    for (const char *key : {"a", "b"})
        tsulite::KxLocalStorage().webStorageSet(key, "kept");
    page.call("localStorageBatchDelete", {{"key", "a"}});
    // The result is a string that itself holds JSON, so it is parsed a second time. Of the keys
    // asked for, the deleted a is left out instead of being returned empty.
    const QJsonValue stored =
        parsed(page.call("localStorageBatchGet", {{"key", "a,b"}})["result"].toString().toUtf8());
    ASSERT_EQ(stored.toArray().size(), 1);
    EXPECT_EQ(stored[0]["key"], "b");
    EXPECT_EQ(stored[0]["value"], "kept");
    EXPECT_GT(stored[0]["stamp"].toString().toLongLong(), 0);

    const QJsonValue colors = page.call("getSkinColorConfig");
    EXPECT_TRUE(colors["colors"].isObject());
    EXPECT_EQ(page.call("getSkinHintConfig"), colors);

    const QJsonValue desktop = page.call("getDesktopPath");
    EXPECT_EQ(desktop["path"], QDir::home().filePath("Desktop"));
    EXPECT_GT(desktop["free"].toDouble(), 0);
    EXPECT_EQ(page.call("getScreenResolution")["width"],
              widget->screen()->availableGeometry().width());
    // A widget that was never shown yields an empty map instead of invented sizes.
    const QWidget neverShown;
    EXPECT_EQ(getScreenInfo(&neverShown), QVariantMap());

    // Takes the 31st of the 32 hexadecimal digits and accepts 0 to 7, which is half of the sixteen
    // values. A digest ending in 7f is in the sample and one ending in 80 is not.
    const auto inSample = [](const QString &text) {
        return toolOutput("md5sum", {}, text.toUtf8()).at(30) < '8';
    };
    const QString device = KDcInfoCDetail::getHdid();
    EXPECT_EQ(page.call("isHitABTest")["devabtest"], inSample(device));
    // With true the date joins the device id, so a device may be in the sample on one day and out
    // of it on the next.
    EXPECT_EQ(isInAbTestSample(true),
              inSample(device + QDate::currentDate().toString("yyyy-MM-dd")));
}

TEST_F(CommonJsApi, AnswersTheAccountStateAndSignsInAndOut)
{
    openStorePage();
    // Takes any JSON value, because pages send the flag as a boolean, a string or a number and
    // each form has to work.
    const auto state = [this](const QJsonValue &forceUpdate) {
        const QJsonValue answer =
            replyTo("getUserAccountInfoState", {{"forceUpdate", forceUpdate}});
        EXPECT_EQ(answer["callstatus"], "ok");
        return answer["result"]["state"];
    };
    server.on(kUserInfoRoute, json("free"));
    EXPECT_EQ(state(false), "free");
    // The server has changed its answer, but without forcing the earlier "free" is still given.
    // The string "true" forces a new query and brings "member".
    server.on(kUserInfoRoute, json("member"));
    EXPECT_EQ(state(false), "free");
    EXPECT_EQ(state("true"), "member");
    EXPECT_TRUE(logText().contains("getUserAccountInfoState:result queryResult: member\n"));

    // A server error, a reply that breaks off and a good reply with an empty state. Each gives an
    // empty state rather than the earlier "member", but the last is no failure, so the error line
    // is counted twice.
    for (const HttpReply &reply : {json("sorry", 500), cutOffAfter(3), json("")}) {
        server.on(kUserInfoRoute, reply);
        EXPECT_EQ(state(1), "");
    }
    EXPECT_EQ(logText().count("getUserAccountInfoState:result error queryResult:  respInfo: {"), 2);
    ASSERT_EQ(monitorRecords().size(), 1);
    EXPECT_EQ(monitorRecords().first()["module"], "fabel_legacy_web_api");
    EXPECT_EQ(monitorRecords().at(0)["extra"]["url"], server.url("/store"));

    // The page leaves at each change of the account, and comes again for the next account.
    page.markPage();
    // Started and not called: the page leaves before an answer could reach it.
    page.start("logout");
    ASSERT_TRUE(waitForThePageAgain());
    EXPECT_FALSE(profileValue("account.ini", "account/loggedin").toBool());
    EXPECT_GT(api->userInfoChangeTime(), 0);
    page.markPage();
    // The page sends a confirmId of its own, which must not get through to the shell.
    page.start("login", {{"confirmId", "forged"}, {"from", "poster"}});
    ASSERT_TRUE(waitForThePageAgain());
    EXPECT_TRUE(profileValue("account.ini", "account/loggedin").toBool());
    const QJsonObject login = shellCalls("login").value(0);
    EXPECT_EQ(login["from"], "poster");
    // The default makes a missing or non-text confirmId fail too, so the shell must have been
    // given another text in its place.
    EXPECT_NE(login["confirmId"].toString("forged"), "forged");

    server.on("GET */profession_v2", json(R"({"result": "ok", "data": {"tag": "t"}})"));
    // The first call answers at once with what is known, which is nothing, and the reply of the
    // server shows up in a later call.
    EXPECT_EQ(page.call("getUserProfessionNew")["profession"], "_");
    EXPECT_TRUE(
        waitFor([this] { return page.call("getUserProfessionNew")["profession"] == "t_"; }));
}

TEST_F(CommonJsApi, AsksTheOnlineServiceForTheStateWhenItsSwitchIsOn)
{
    // Both settings come before the page opens. The address refuses connections, so the state is
    // empty and the address asked is what the test can check.
    setProfileValue("config.ini", "features/FabelOnlineUserInfoQuery", true);
    setDomain("ppt_beautify", ScriptedServer::refusingUrl());
    openStorePage();
    EXPECT_EQ(replyTo("getUserAccountInfoState", {})["result"]["state"], "");

    KUserInfoConsumer consumer;
    ASSERT_TRUE(getFabelUserInfo()->findConsumer(getModuleName(), consumer));
    // A single address: the online service takes the place of the usual one and is not added to
    // it.
    EXPECT_EQ(consumer.queryUrls,
              QStringList{ScriptedServer::refusingUrl() + "/user/v1/all_info_v6"});
}

TEST_F(CommonJsApi, OpensThePaymentAndFontLicenceDialogs)
{
    openStorePage();
    const QJsonObject reported =
        object(R"({"url": "https://pay.example/?csource=c", "bReport": true,
        "reportInfo": {"resid": 7, "other": 1}})");
    // No address, no dialog. The next call has one but comes before the earliest time allowed, so
    // neither reaches the shell.
    page.call("openFabelUnifyPayDlg", {{"bReport", true}});
    api->setPayDialogNotBefore(std::numeric_limits<qint64>::max());
    page.call("openFabelUnifyPayDlg", reported);
    EXPECT_EQ(shellCalls("openUnifyPayDialog").size(), 0);

    api->setPayDialogNotBefore(0);
    page.call("openFabelUnifyPayDlg", reported);
    EXPECT_EQ(shellCalls("openUnifyPayDialog").value(0)["module"], "fabel-poster-wall");
    EXPECT_EQ(shellCalls("refreshUserInfo").size(), 0);
    ASSERT_TRUE(shown<QMessageBox>("Payment"));
    // Only the module differs in what matters here: for fabel_font the dialog is followed by a
    // refresh of the user's data, for the poster wall it is not.
    api->module = "fabel_font";
    page.call("openFabelUnifyPayDlg", {{"url", "https://pay.example/"}});
    EXPECT_EQ(shellCalls("refreshUserInfo").size(), 1);

    // Two dialogs but one event, as the second call did not ask for a report.
    ASSERT_EQ(events("fabel_pay_win_show").size(), 1);
    QJsonObject event = events("fabel_pay_win_show").first();
    // Left out of the comparison, which otherwise covers every field. csource comes from the
    // address, the number 7 becomes text, "other" is dropped and absent fields are empty.
    event.remove("component");
    EXPECT_EQ(event, object(R"({"mod_name": "fabel_poster_wall", "userid": "1001", "side": "web",
        "csource": "c", "resid": "7", "vip_type": "", "res_type": "", "respid": "", "reason": "",
        "win_type": ""})"));

    // Set up before the call, which does not return until the dialog has been answered.
    whenShown<QMessageBox>([](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); },
                           "Font licence");
    expectAnswers({{"openFontLicenseDlg", R"({"resType": "font"})", R"({"code": 1})"}});
    EXPECT_EQ(shellCalls("openFontLicenseDialog").value(0)["resType"], "font");

    // The widget goes while its dialog is still waiting, and the dialog is answered after that.
    // The code behind the call then has to finish without its api object.
    whenShown<QMessageBox>(
        [this](QMessageBox &box) {
            widget.reset();
            box.button(QMessageBox::No)->click();
        },
        "Font licence");
    page.start("openFontLicenseDlg");
    EXPECT_TRUE(waitFor([this] { return !api; }));
}

// Each call of a page that arrives while a dialog waits runs inside the dialog's loop. Nested one
// in another, a few thousand of them were enough to overflow the stack.
TEST_F(CommonJsApi, OpensOneFontLicenceDialogAtATime)
{
    openStorePage();
    constexpr int kCalls = 300;
    int answered = 0;
    // Each message has a word in front of its JSON, so the text after the first space is tested.
    // This counts the answers as they are sent, even while the page cannot be asked.
    QObject::connect(page.view()->findChild<KxScriptChannel *>(), &KxScriptChannel::outbox,
                     [&answered](const QString &message) {
                         answered += message.section(' ', 1).startsWith(R"(["answer")");
                     });
    // The dialogs stay until every call has either opened one or been answered.
    int mostOpen = 0;
    // Stays true once set, since the sum falls again while dialogs close. With one dialog open the
    // goal is reached at 1 + 299 answers.
    bool closing = false;
    QTimer closer;
    closer.callOnTimeout([&] {
        QList<QMessageBox *> open;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (box && box->isVisible() && box->windowTitle() == "Font licence")
                open << box;
        }
        mostOpen = std::max(mostOpen, int(open.size()));
        closing = closing || open.size() + answered >= kCalls;
        // One dialog per tick, so that nested loops, if there were several, could unwind step by
        // step.
        if (closing && !open.isEmpty())
            open.last()->reject();
    });
    // An interval of 0 fires in whichever event loop is running, including that of a dialog, which
    // is how the dialogs get closed while the call is still inside them.
    closer.start(0);
    // The calls are not awaited one after another, so all of them are under way together. The
    // closing true keeps the script from returning a promise.
    page.evaluate(QString(R"(window.answers = [];
        for (let i = 0; i < %1; ++i)
            vireo.call("openFontLicenseDlg", {resType: "r" + i}).then(answer => answers.push(answer));
        true;)")
                      .arg(kCalls));
    ASSERT_TRUE(page.waitUntil(QString("answers.length === %1").arg(kCalls)));

    EXPECT_EQ(mostOpen, 1);
    int refused = 0;
    for (const QJsonValue &answer : page.evaluate("answers").toArray()) {
        // Code 0 stands for the rejected dialog as well as for the refused calls, so the message
        // is what tells them apart: 299 refusals and one real dialog.
        EXPECT_EQ(answer["code"], 0);
        refused += answer["errormsg"] == "a font licence dialog is open already";
    }
    EXPECT_EQ(refused, kCalls - 1);
}

TEST_F(CommonJsApi, TalksToItsHostAndToTheDocumentPages)
{
    auto menu = std::make_unique<DropMenu>();
    // Gives "tabra" a page to be delivered to. "slidra" has none, and "Tabra" fails because the
    // name is matched by case.
    openTab(window(), KVireoPluginWidget::Tabra);
    openStorePage(menu.get());
    constexpr char kNoArgs[] = R"({"callstatus": "error", "errormsg": "contextArgs is empty"})";
    expectAnswers({
        {"notifyComponentMsg", R"({"targetPage": "Tabra"})", R"({"result": false})"},
        {"notifyComponentMsg", R"({"targetPage": "slidra"})", R"({"result": false})"},
        {"notifyComponentMsg", R"({"targetPage": "tabra", "data": {"n": 1, "funcEntry": "x"}})",
         R"({"result": true})"},
        {"getInsufficientOstrelConfig", "{}", kNoArgs},
        {"getInsufficientOstrelConfig", R"({"from": "f"})",
         R"({"callstatus": "error", "errormsg": "channelCode is empty"})"},
        {"getInsufficientOstrelConfig", R"({"channelCode": "c", "timeOut": 5})", "null"},
        {"setDropMenuHeight", "{}", kNoArgs},
        {"setDropMenuHeight", R"({"bNormal": true})", "null"},
        {"getDropMenuInfo", "{}", R"({"normal": true})"},
        {"openVireoPluginPage", "{}",
         R"({"result": {"callstatus": "error", "errormsg": "plugin name can not be empty."}})"},
    });
    // One message for three calls, so the failed ones send nothing. Values become text, and the
    // page's own funcEntry is overwritten.
    EXPECT_EQ(shellCalls("notifyAppcenterMsg"),
              QList{object(R"({"n": "1", "funcEntry": "kfabeljsapi"})")});
    // The call without a channelCode stops before the shell. For the other, each field left out is
    // filled with a default.
    EXPECT_EQ(shellCalls("getInsufficientOstrelConfig"),
              QList{object(R"({"channelCode": "c", "from": "", "extraData": {}, "noCache": false,
                  "timeOut": 5})")});

    // The host may go before the page does. The calls are still answered, with nothing set and an
    // empty map.
    menu.reset();
    expectAnswers(
        {{"setDropMenuHeight", R"({"bNormal": true})", "null"}, {"getDropMenuInfo", "{}", "{}"}});

    // The answer waits for the result of the apply, so the call is started here and its answer
    // fetched below.
    const int apply = page.start("downloadAndApplyOnlineRes", {{"resourceId", "7"}});
    ASSERT_TRUE(waitFor([this] { return api->applyCall.has_value(); }));
    // The context handed out with the call comes back with the result, and that is how the answer
    // finds its call. An errorCode of 3 gives status false, yet callstatus stays "ok" because the
    // call itself went through.
    api->onPublishApplyResult({"icon", "7", {{"jsContextJsonIn", api->applyCall->toJson()}}, 3});
    EXPECT_EQ(page.answer(apply), parsed(R"({"callstatus": "ok", "errormsg": "success",
        "result": {"resType": "icon", "id": "7", "status": false, "errorCode": 3}})"));
    page.listen("onPublishApplyResult");
    // Without a context there is no call to answer, so the result goes to the page's listener
    // instead.
    api->onPublishApplyResult({"icon", "8", {}, 0});
    EXPECT_EQ(
        page.waitForCallback("onPublishApplyResult"),
        parsed(R"({"result": {"resType": "icon", "id": "8", "status": true, "errorCode": 0}})"));
}

TEST_F(CommonJsApi, EncryptsAPayloadThatOnlyThePrivateKeyOpens)
{
    const QString key = scratchPath("private.pem");
    toolOutput("openssl", {"genrsa", "-out", key, "2048"});
    // The setting holds bare base64 of the DER form, without the header lines of a PEM file.
    const QByteArray publicKey =
        toolOutput("openssl", {"pkey", "-in", key, "-pubout", "-outform", "DER"}).toBase64();
    setProfileValue("secrets.ini", "secrets/storeRsaPublicKey", QString(publicKey));
    const auto decrypted = [&key](const QJsonValue &answer) {
        // Undoes percent-encoding and then base64. A plus sign passes through the first step
        // unchanged, so the same code reads both escaped and plain answers.
        const auto bytesOf = [&answer](const char *name) {
            return QByteArray::fromBase64(
                QByteArray::fromPercentEncoding(answer[name].toString().toLatin1()));
        };
        // RSA opens "sk" first and yields the AES key, which then opens "en". Padding and hash
        // have to be the ones used for encrypting, or openssl gives no key.
        const QByteArray aesKey =
            toolOutput("openssl",
                       {"pkeyutl", "-decrypt", "-inkey", key, "-pkeyopt", "rsa_padding_mode:oaep",
                        "-pkeyopt", "rsa_oaep_md:sha256"},
                       bytesOf("sk"));
        return toolOutput(
            "openssl", {"enc", "-d", "-aes-256-cbc", "-K", aesKey.toHex(), "-iv", QString(32, '0')},
            bytesOf("en"));
    };
    openStorePage();

    const QJsonValue plain = page.call("rsaAesEncrypt", object(R"({"data": {"name": "Zoë"}})"));
    // The payload is the indented JSON of "data" alone, with a newline at its end.
    EXPECT_EQ(decrypted(plain), "{\n    \"name\": \"Zoë\"\n}\n");
    EXPECT_EQ(plain["encrypted"], "ok");
    EXPECT_EQ(plain["kv"], "20160113");
    // Counts characters and not bytes: the text above has 22 characters, but 23 bytes in UTF-8
    // because ë takes two.
    EXPECT_EQ(plain["len"], "22");
    // A 2048-bit key gives 256 bytes, one more than a multiple of three, so plain base64 ends in
    // two equals signs.
    EXPECT_TRUE(plain["sk"].toString().endsWith("=="));
    // The same payload must not encrypt to the same text twice.
    EXPECT_NE(page.call("rsaAesEncrypt", object(R"({"data": {"name": "Zoë"}})"))["en"],
              plain["en"]);

    // Without "data" an empty object is encrypted, and the call does not fail.
    const QJsonValue escaped = page.call("rsaAesEncrypt", {{"urlEncode", true}});
    EXPECT_EQ(decrypted(escaped), "{\n}\n");
    EXPECT_FALSE((escaped["sk"].toString() + escaped["en"].toString()).contains(QRegExp("[+/=]")));

    // Cut to 200 characters, which is still valid base64 but only the first 150 bytes of the key.
    // The page is already open, so the key has to be read again for each call.
    setProfileValue("secrets.ini", "secrets/storeRsaPublicKey", QString(publicKey.left(200)));
    expectAnswers(
        {{"rsaAesEncrypt", "{}", R"({"encrypted": "error", "msg": "rsaEncrypt error"})"}});
}

} // namespace

#include "commonjsapi_test.moc"
