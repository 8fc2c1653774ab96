/*
 * Checks the small services behind the add-on: domain addresses, module loading, membership,
 * events, the filter and size limits for reports, cookies, request headers and a binary record
 * format. Most tests change the profile or the scripted server, call a service and read back the
 * events, monitor records or log lines that it left. The filter is tested in three steps: values
 * in addresses, values under telling names, and values that a holder has registered and that are
 * recognised wherever they appear. Events and records add up within a test, so the counts expected
 * later include the earlier calls.
 */
#include "tests/support/suitetest.h"

#include "core/services/account.h"
#include "core/services/accountcookies.h"
#include "core/services/cfileversioninfo.h"
#include "core/services/downloads.h"
#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "core/services/serviceurls.h"
#include "core/services/storemodules.h"

#include <nubo_types.h>
#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kdomainmgr.h>
#include <tsulite/app/kxloggerlite.h>
#include <zeb/profile.h>

#include <QDir>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

using testing::HasSubstr;

namespace {

using Services = SuiteTest;

TEST_F(Services, OnlyTheMallAddressIsRemembered)
{
    setDomain("fabelapiquelm", "http://first");
    EXPECT_EQ(serviceDomainUrl("client-mall"), "http://first/proxy/client-mall");
    // The first lookup fixed the mall's address, so this change reaches only the other name.
    setDomain("fabelapiquelm", "http://second");
    EXPECT_EQ(serviceDomainUrl("client-mall"), "http://first/proxy/client-mall");
    EXPECT_EQ(serviceDomainUrl("fabelapiquelm"), "http://second");

    // With the domain manager gone, even the remembered address is no longer given out.
    delete app->getDomainMgr();
    EXPECT_EQ(serviceDomainUrl("client-mall"), "");
}

TEST_F(Services, TheModuleKnowsItsNameAndVersion)
{
    EXPECT_EQ(getModuleName(), "kvireosketchery");
    EXPECT_THAT(getModuleVersion().toStdString(), testing::MatchesRegex("([0-9]+\\.){3}[0-9]+"));

    fabel::base::CFileVersionInfo info;
    // A file without version data makes open fail, and this is the code that callers get.
    EXPECT_EQ(info.open(writeFile("plain.txt", "text").toStdWString().c_str()), E_OUTOFMEMORY);
    // Set by hand, so that the conversion is tested without a library file: the comma and blank
    // between the parts become a dot.
    info.FileVersion = L"12, 1, 0, 16399";
    EXPECT_EQ(info.dottedVersion(), "12.1.0.16399");
}

TEST_F(Services, AMissingStoreModuleIsReportedUntilItIsThere)
{
    removePlugin("kfabelcorelite");
    // A library of that name in the working directory must not be taken for it.
    QDir::setCurrent(QFileInfo(writeFile("libkfabelcorelite.so", "planted")).absolutePath());
    EXPECT_EQ(getFabelCoreLite(), nullptr);
    EXPECT_EQ(getMembershipType(), "10");
    // One event for each call above: the membership lookup asks for the same module, and a failure
    // is not remembered, so it is tried and reported again.
    ASSERT_EQ(events("fabelcore_load").size(), 2);
    // The whole event is compared, down to the blank at the end of "path not exist ".
    EXPECT_EQ(events("fabelcore_load")[0], object(R"({"result": "fail", "error_code": "",
        "error_desc": "path not exist ", "type": "kfabelcorelite"})"));
    EXPECT_THAT(logText().toStdString(), HasSubstr("no plugin:[kfabelcorelite] configred"));

    // Because failures are not remembered, the module is found as soon as it is configured. The
    // count below stays at 2, as a success reports nothing.
    setProfileValue("plugins.ini", "plugins/kfabelcorelite", true);
    EXPECT_NE(getFabelCoreLite(), nullptr);
    EXPECT_EQ(events("fabelcore_load").size(), 2);
}

TEST_F(Services, ADamagedStoreModuleIsReportedWithTheLoadersReason)
{
    const QString folder = zeb::profile::path("addons/kfabelbase");
    QDir().mkpath(folder);
    // The file has the right name and place but is no library, so the search for the path succeeds
    // and the loader has to fail.
    QFile::copy(writeFile("damaged", "no library"), folder + "/libkfabelbase.so");

    EXPECT_EQ(getFabelNetWork(), nullptr);
    const QJsonObject event = events("fabelcore_load").value(0);
    EXPECT_NE(event["error_code"], "");
    EXPECT_TRUE(event["error_desc"].toString().endsWith(folder + "/libkfabelbase.so"));

    // Without the collector, a failing module and a posted event must both pass quietly. The sum
    // of 1 below is the event from before.
    delete KDcInfoC::instance();
    EXPECT_EQ(getFabelNetWork(), nullptr);
    postDataCollectEvent("unheard", {});
    EXPECT_EQ(events("fabelcore_load").size() + events("unheard").size(), 1);
}

TEST_F(Services, MembershipIsTheBestCodeHeldEvenIfExpired)
{
    // The codes pile up, and each new one must win over those already there: 12 over 20, then 40
    // over 12. The ranking is therefore not the order of the numbers. The stored 1, taken as a
    // time, lies long in the past.
    for (const char *code : {"20", "12", "40"}) {
        setProfileValue("account.ini", QString("products/") + code, 1);
        EXPECT_EQ(getMembershipType(), code);
    }
}

TEST_F(Services, OnlyTheExactMarkerCopiesAnEvent)
{
    constexpr char kMarker[] = "ababab_kfabel_kdc_all_event_efefef";
    // "1 " with a blank is not the marker's value, so this event gets no copy.
    postDataCollectEvent("plain", {{kMarker, "1 "}, {"component", "mine"}});
    postDataCollectEvent("marked", {{kMarker, "1"}, {"component", ""}});

    EXPECT_EQ(events("plain").value(0)["component"], "mine");
    const QList<QJsonObject> copies = events("fabel_commonality_data_fabelsvr");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0]["sub_event_id"], "marked");
    // The marked event came with an empty component, which the copy fills with "vireo"; a
    // component that is set, such as "mine" above, is kept.
    EXPECT_EQ(copies[0]["component"], "vireo");
}

TEST_F(Services, FailuresReachTheLogAndTheMonitorWithTheirValuesUntouched)
{
    // "%2" and "%1" look like the placeholders of QString::arg. Were the message built by chained
    // arg calls, a later one would replace them inside the values.
    reportNetworkError("http://drive/a%20b%2", "100%1");
    EXPECT_THAT(logText().toStdString(),
                HasSubstr("network_error,url:http://drive/a%20b%2,msg:100%1"));
    EXPECT_EQ(monitorRecords(), QList{object(R"({"module": "kvireosketchery", "extra": {},
        "category": "network_error", "message": "url:http://drive/a%20b%2,msg:100%1"})")});

    // With this feature switched on the monitor gets nothing more, so the count stays at 1.
    setProfileValue("config.ini", "features/FirebasePlatform", true);
    reportFunctionError("unheard");
    EXPECT_EQ(monitorRecords().size(), 1);

    kfabelresnetwork::DownloadFailInfo failure;
    failure.url = "http://drive/%8";
    failure.bMd5Err = true;
    EXPECT_EQ(describeDownloadFailInfo(failure),
              "errorCode: 0, httpStatusCode: 0, description: , "
              "url : http://drive/%8, bMd5Err 1, bUnzipErr 0, errorMsg: , content: ");
}

TEST(Addresses, KeepTheNamesOfTheirQueryItemsButNotTheValues)
{
    // Pairs of a text and what may be logged of it. A value starts after the first "=", so "y=="
    // becomes "y="; a name without "=" stays; user and password vanish, and items in a fragment
    // count like those of the query. In an address encoded twice, "%2526" parts the inner items
    // and "%26" ends the inner address, so "ticket" and "x" lose their values while the outer
    // "b%3D1" keeps its own.
    const std::pair<QString, QString> cases[] = {
        {"http://drive/a%20b%2", "http://drive/a%20b%2"},
        {"https://h:8/t.pptx?ticket=t1&size=2", "https://h:8/t.pptx?ticket=&size="},
        {"HTTP://h/p?flag&x=%3D1&&y==", "HTTP://h/p?flag&x=&&y="},
        {"http://me:pw@h/p?a=1#access_token=s&b", "http://h/p?a=#access_token=&b"},
        {"vireolocal://suite/a?session=s", "vireolocal://suite/a?session="},
        {"Error transferring http://h/p?ticket=t1 - server replied: Forbidden",
         "Error transferring http://h/p?ticket= - server replied: Forbidden"},
        {R"(from "http://a/?x=1" to <http://b/?y=2>, then 'ftp://c/?z=3')",
         R"(from "http://a/?x=" to <http://b/?y=>, then 'ftp://c/?z=)"},
        {"a=1&b=2 ://?c=3 no address", "a=1&b=2 ://?c=3 no address"},
        {"", ""},
        // As Qt writes them into its error texts, with "%20" decoded.
        {"Error transferring http://h/deck.pptx?ticket=t1 S3&size=wide - server replied: x",
         "Error transferring http://h/deck.pptx?ticket=&size= - server replied: x"},
        {"http://h/Plan 2.pptx?ticket=t1 S3", "http://h/Plan 2.pptx?ticket="},
        // A value runs to the next "&" or "#" of its level, whatever it holds.
        {"http://h/t?ticket=t1ck3t,C0MM4&size=wide", "http://h/t?ticket=&size="},
        {"http://h/t?ticket=t1ck3t'QU0T3#x=y", "http://h/t?ticket=#x="},
        {"http://h/a,b'c/d?s=S3CR3T", "http://h/a,b'c/d?s="},
        {"Error transferring http://h/t?ticket=t1ck3t - D4SH&size=wide - server replied: No",
         "Error transferring http://h/t?ticket=&size= - server replied: No"},
        {"url:http://h/p?a=1,msg:http://h/q?b=2 http://h/r?c=3", "url:http://h/p?a="},
        {"http://h/go/https%3A%2F%2Fi%2F%3Fticket%3Dt1,C0MM4",
         "http://h/go/https%3A%2F%2Fi%2F%3Fticket%3D"},
        {R"({"login": "https:\/\/h\/login?ticket=t1\u0026next=\/x", "b": 1})",
         R"({"login": "https:\/\/h\/login?ticket=\u0026next=", "b": 1})"},
        {R"({"page": "{\"login\": \"https:\/\/h\/?ticket=t1\"}"})",
         R"({"page": "{\"login\": \"https:\/\/h\/?ticket=\"}"})"},
        {"next=https%3A%2F%2Fme%3Apw%40h%2Flogin%3Fticket%3Dt1%26size%3Dwide&b=1",
         "next=https%3A%2F%2Fh%2Flogin%3Fticket%3D%26size%3D&b=1"},
        {"https%253A%252F%252Fh%252Fp%253Fticket%253Dt1%2526x%253D2%26b%3D1",
         "https%253A%252F%252Fh%252Fp%253Fticket%253D%2526x%253D%26b%3D1"},
        {"http://h/go/https%3A%2F%2Fi%2F%3Fticket%3Dt1",
         "http://h/go/https%3A%2F%2Fi%2F%3Fticket%3D"},
    };
    for (const auto &[address, logged] : cases)
        EXPECT_EQ(safeForReport(address), logged);
}

TEST(SecretItems, KeepTheirNamesButNotTheirValues)
{
    // Here the name decides. It must match as a whole: "author", "design" and "signed" stay,
    // although they contain "auth" or "sig". A list or object under such a name goes in one piece,
    // an empty string or null is left alone, and a number is replaced without quotes. A string
    // that breaks off is still withheld and gets its closing quote. The raw strings use the
    // delimiter j because "(withheld)" followed by a quote would end a plain one.
    const std::pair<QString, QString> cases[] = {
        {"ticket=t1&size=2; x-sign=s1, quelm_sid=s2 sig=s3",
         "ticket=(withheld)&size=2; x-sign=(withheld), quelm_sid=(withheld) sig=(withheld)"},
        {"Cookie: a=s1; b=s2\nnext", "Cookie: (withheld)\nnext"},
        {"Authorization: Bearer s1.s2\nnext", "Authorization: (withheld)\nnext"},
        {R"j({"auth": "s1", "apiKey": "s2", "author": "Ann"})j",
         R"j({"auth": "(withheld)", "apiKey": "(withheld)", "author": "Ann"})j"},
        {R"j({"encrypted_session": "s1", "accountid": "a1", "token": ""})j",
         R"j({"encrypted_session": "(withheld)", "accountid": "a1", "token": ""})j"},
        {R"j({"a": [{"b": {"Signature": "s\"1"}}], "appSecret": {"c": ["}", "s2"]}, "d": 1})j",
         R"j({"a": [{"b": {"Signature": "(withheld)"}}], "appSecret": "(withheld)", "d": 1})j"},
        {R"j({"page": "{\"session\": \"s\\\"1\", \"x\": 2}"})j",
         R"j({"page": "{\"session\": \"(withheld)\", \"x\": 2}"})j"},
        {R"j(data=%7B%22password%22%3A%22s1%22%7D&x=1)j",
         R"j(data=%7B%22password%22%3A(withheld)&x=1)j"},
        {R"j({"tokens": ["s1", "s2"], "sessionid": 1234})j",
         R"j({"tokens": "(withheld)", "sessionid": (withheld)})j"},
        {"{\"ticket\": \"s1", "{\"ticket\": \"(withheld)\""},
        {"the encrypted session has arrived; design: flow, signed: 1",
         "the encrypted session has arrived; design: flow, signed: 1"},
        {R"j({"encrypted_session": null, "a": "line\nsig=s1", "b": "\u0026ticket=s2"})j",
         R"j({"encrypted_session": null, "a": "line\nsig=(withheld)", "b": "\u0026ticket=(withheld)"})j"},
        {"%2Fsig%3Ds1 %252Fx-sign%253Ds2", "%2Fsig%3D(withheld) %252Fx-sign%253D(withheld)"},
    };
    for (const auto &[text, logged] : cases)
        EXPECT_EQ(safeForReport(text), logged);

    // In a map the key plays the part of the name, in upper or lower case; "s1" alone would give
    // no hint. Values under other keys still go through the address filter.
    const QMap<QString, QString> extra{{"Token", "s1"}, {"url", "http://h/?a=s2"}, {"b", "c"}};
    EXPECT_EQ(
        safeForReport(extra),
        (QMap<QString, QString>{{"Token", "(withheld)"}, {"url", "http://h/?a="}, {"b", "c"}}));
}

TEST(HeldSecrets, StayWithheldWhileAnyHolderHoldsThemTheLongestFirst)
{
    // The first argument names the holder, and a further call for the same holder replaces its
    // values. "cookie a" lets go of this value later, but "cookie c" still holds it.
    withholdInReports("cookie a", {"S3CR3T-V4LU3"});
    // Starts with the shorter value. Were that one replaced first, "(withheld)-L0NG3R" would be
    // left.
    withholdInReports("cookie b", {"S3CR3T-V4LU3-L0NG3R"});
    withholdInReports("cookie c", {"S3CR3T-V4LU3"});
    withholdInReports("cookie a", {"N3XT-V4LU3-0F-A"});
    // Newer values push the one that "cookie a" replaced out of the recent ones.
    for (int i = 0; i < 1000; ++i)
        withholdAddressValuesInReports(QString("http://h/?v=%1-newer").arg(i));

    EXPECT_EQ(safeForReport("a S3CR3T-V4LU3, b S3CR3T-V4LU3-L0NG3R, c N3XT-V4LU3-0F-A"),
              "a (withheld), b (withheld), c (withheld)");
    // "%2D" is an encoded dash, with which the longer value also goes on. The text ends there, so
    // only the shorter value matches and the encoded dash stays whole.
    EXPECT_EQ(safeForReport("S3CR3T-V4LU3%2D"), "(withheld)%2D");
}

TEST_F(Services, NoLogLineOrMonitorRecordCarriesMoreThan64KiB)
{
    constexpr int kLimit = 64 * 1024;
    const QString huge(300 * 1024, QChar(0x00e9)); // Two bytes each, so a cut could split one.
    reportNetworkError("http://drive/a?ticket=t1", huge);
    KxLoggerLite::writeInfo("tag", "x" + huge);
    // Three values that are each too long, so the limit must hold for their sum and not just for
    // each of them.
    postSREMonitor({kModuleTag, "network_error", huge, {{"a", huge}, {"b", huge}}});

    const QList<QByteArray> lines =
        readFile(zeb::profile::path("logs/vireo.log")).trimmed().split('\n');
    // One line from the network error and one from writeInfo; the record posted directly goes to
    // the monitor's file instead.
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray &line : lines) {
        EXPECT_LE(line.size(), kLimit);
        // A cut in the middle of a two-byte character would decode to the replacement character.
        EXPECT_FALSE(QString::fromUtf8(line).contains(QChar::ReplacementCharacter));
    }
    EXPECT_THAT(lines[0].toStdString(),
                HasSubstr("network_error,url:http://drive/a?ticket=,msg:éé"));

    const QList<QJsonObject> records = monitorRecords();
    ASSERT_EQ(records.size(), 2);
    for (const QJsonObject &record : records) {
        // Adds up the bytes of the three texts and of every name and value in "extra", since
        // together they share the limit.
        int size = 0;
        for (const char *key : {"module", "category", "message"})
            size += record[key].toString().toUtf8().size();
        const QJsonObject extra = record["extra"].toObject();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            size += it.key().toUtf8().size() + it->toString().toUtf8().size();
        EXPECT_LE(size, kLimit);
        // The lower bound makes sure that the cut does not throw away more than it must.
        EXPECT_GT(size, kLimit - 100); // What the line of the record keeps of them.
    }
    // The raw line has the JSON punctuation as well and still has to fit.
    for (const QByteArray &line : readFile(zeb::profile::path("logs/monitor.jsonl")).split('\n'))
        EXPECT_LE(line.size(), kLimit);
}

TEST_F(Services, TheAccountsCookieGoesOnlyToNamedServices)
{
    // Fresh parameters for each address, so a cookie from one call cannot be mistaken for that of
    // the next.
    const auto cookieFor = [](const QString &url) {
        KDownloadParams params;
        setDownloadUrlWithCookies(&params, QNetworkAccessManager::GetOperation, url);
        return params.headers().value("Cookie");
    };
    EXPECT_EQ(cookieFor(server.url("/api")), accountCookie());
    EXPECT_EQ(cookieFor(ScriptedServer::refusingUrl()), "");
    // Here the server's own address ends up as the user part before the "@", and the real host is
    // the one behind it. A comparison of the beginning of the text would take it for the named
    // service.
    EXPECT_EQ(cookieFor(server.url("@example.com/")), "");

    // The cookie is still in the profile, but without a login it goes nowhere, not even to the
    // service that got it above.
    setProfileValue("account.ini", "account/loggedin", false);
    EXPECT_EQ(cookieFor(server.url("/api")), "");
}

TEST_F(Services, ARequestsOwnHeadersNeverFollowItToAnotherOrigin)
{
    // A second server has a port of its own, which makes it another origin.
    ScriptedServer foreign;
    server.on("GET /away", redirectTo(foreign.url("/there")));
    foreign.on("GET /there", json("{}"));
    IKFabelNetWork *network = getFabelNetWork();
    ASSERT_TRUE(network);
    const QVariantMap headers{{"Authorization", "Bearer secret"}, {"token", "t1"}};
    // Empty while the request runs; either callback fills it, so the wait below also ends on
    // failure.
    std::optional<bool> succeeded;
    network->request(
        server.url("/away"), {{"header", headers}}, IKFabelNetWork::PlainRequest, {}, {},
        [&](const QByteArray &) { succeeded = true; }, [&](const auto &) { succeeded = false; },
        10000, IKFabelNetWork::TextBody, false);
    ASSERT_TRUE(waitFor([&] { return succeeded.has_value(); }));
    // Success means that the redirect was followed, so the headers seen by the second server are
    // worth checking.
    EXPECT_TRUE(*succeeded);
    const HttpRequest first = server.requests("GET /away").value(0);
    const HttpRequest elsewhere = foreign.requests("GET /there").value(0);
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        // The server's header names are looked up in lower case, while the request spells one with
        // a capital.
        const QString name = it.key().toLower();
        EXPECT_EQ(first.headers.value(name), it.value()) << qPrintable(name);
        EXPECT_FALSE(elsewhere.headers.contains(name)) << qPrintable(name);
    }
}

TEST(IpcRecords, HaveTheWireFormThatTheCloudServiceReads)
{
    using namespace apache::thrift;
    // The record is written to memory, so its exact bytes can be compared without a connection.
    const auto buffer = std::make_shared<transport::TMemoryBuffer>();
    protocol::TBinaryProtocol wire(buffer);

    quelm::nubo::DelRoamingRecordArg record;
    // Only this field is set; the others are written with their defaults. A change to the number,
    // type or order of the fields changes the bytes and breaks the agreement with the reader.
    record.fileId = "7";
    record.write(&wire);
    EXPECT_EQ(QByteArray::fromStdString(buffer->getBufferAsString()).toHex(), "0b00010000000137"
                                                                              "02000200"
                                                                              "0d00030b0b00000000"
                                                                              "00");

    // Its second field has another type there, so a required field stays unread.
    EXPECT_THROW(quelm::nubo::NuboIpcArg().read(&wire), protocol::TProtocolException);
}

} // namespace
