// What the local services refuse and what they produce, as curl sees it. The add-on's own tests
// cover the requests that succeed.

#include "tests/support/suitetest.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kdomainmgr.h>

namespace {

// Both the content requests and the exports append their own ending to this path, so it carries no
// trailing slash.
constexpr char kMindMap[] = "/api/v3/editor/sketchery/2";

class Online : public SuiteTest
{
protected:
    void SetUp() override { useLocalServices(); }

    // Runs curl without --fail or --location: the body of a refusal is still returned, and a
    // redirect is not followed. The body travels through standard input, which "@-" names and
    // --data-binary leaves unchanged. A GET gets no such option, so a body passed along with it is
    // not sent. The content type is JSON even when a test sends a form.
    QByteArray fetch(const QString &method, const QString &path, const QByteArray &body = {},
                     const QStringList &headers = {})
    {
        QStringList arguments{"--silent", "--request", method, "--header",
                              "Content-Type: application/json"};
        for (const QString &header : headers)
            arguments << "--header" << header;
        if (method != "GET")
            arguments << "--data-binary"
                      << "@-";
        return toolOutput("curl", arguments << url(path), body);
    }

    // Signs the method and the full address, not the body, and adds the cookie of the account. The
    // signer fills a map whose entries become one header each. The answer is parsed as a JSON
    // object, so this does not suit an export or another binary answer.
    QJsonObject asUser(const QString &method, const QString &path, const QByteArray &body = {})
    {
        QStringList headers{"Cookie: " + accountCookie()};
        QMap<QString, QString> signature;
        app->getAccountSDK()->getAccountService()->requestSigner()->sign(method, url(path),
                                                                         signature);
        for (const QString &name : signature.keys())
            headers << name + ": " + signature[name];
        return object(fetch(method, path, body, headers));
    }

    // An address that a service handed out, such as an upload link, is already absolute and passes
    // unchanged; a plain path gets the domain of the drive in front.
    QString url(const QString &path) const
    {
        return path.startsWith("http") ? path : app->getDomainMgr()->getDomainUrl("drive") + path;
    }

    void write(const QString &text, qint64 time)
    {
        asUser("POST", QString(kMindMap) + "/content",
               JsonHelper::convertQJsonToString({{"text", text}, {"mtime", time}}).toUtf8());
    }

    // Too large for 32 bits, hence qint64. One more is enough to make a write the later of two.
    static constexpr qint64 kLater = 4'000'000'000'000;
};

// The table is sent with a cookie that names no session and without a signature. The last two
// paths ask for another proof than a login, so their result differs. The request after the loop is
// properly signed and still refused: being logged in does not open a group to someone who is not
// its member.
TEST_F(Online, RefuseARequestWithoutItsProof)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"GET", "/api/groups/private", "userNotLogin"},
        {"GET", "/api/v3/groups/100/files", "userNotLogin"},
        {"DELETE", "/api/v3/groups/100/files/1", "userNotLogin"},
        {"GET", "/api/v3/editor/sketchery/account", "userNotLogin"},
        {"GET", "/api/v3/editor/sketchery/1/export.png?ticket=0", "userNotLogin"},
        {"POST", "/mindline-to-ppt/v1/convert", "userNotLogin"},
        {"POST", "/vas-ai-hub/file-manager/v1/file/upload-link", "userNotLogin"},
        {"POST", "/chart_image/thumb", "invalidSignature"},
        {"POST", "/proxy/sketchery/popup/v1/data", "invalidToken"},
    };
    for (const auto &[method, path, result] : cases)
        EXPECT_EQ(object(fetch(method, path, "{}", {"Cookie: quelm_sid=0"}))["result"], result)
            << path;
    EXPECT_EQ(asUser("GET", "/api/v3/groups/200/files")["result"], "notGroupMember");
}

TEST_F(Online, RefuseANameThatWouldBecomeAnotherOrShowNothing)
{
    const char *control = "A name cannot hold control characters.";
    const char *broken = "This name is not valid text.";
    const char *blank = "This name cannot be used.";
    // The bytes are percent-encoded UTF-8. %C2%9B is U+009B, a control character above ASCII;
    // %ED%A0%80 would be half of a surrogate pair, %FF occurs in no UTF-8 text, and %C3 lacks its
    // second byte. %E3%80%80%E2%80%8B is a wide space and one of no width, so the name would show
    // nothing before its suffix.
    const std::tuple<const char *, const char *, QByteArray, const char *> cases[] = {
        {"PUT", "/api/v3/groups/100/files/1", "fname=%00x.skm", control},
        {"PUT", "/api/v3/groups/100/files/1", "fname=a%0Ab", control},
        {"PUT", "/api/v3/groups/100/files/1", "fname=%C2%9B.skm", control},
        {"PUT", "/api/v3/groups/100/files/1", "fname=%ED%A0%80.skm", broken},
        {"PUT", "/api/v3/groups/100/files/1", "fname=%FFx.skm", broken},
        {"POST", "/api/v3/groups/100/files/new_empty", "name=%01.skf", control},
        {"POST", "/api/v3/groups/100/files/new_empty", "name=%C3.skf", broken},
        {"PUT", "/api/v3/groups/100/files/1", "fname=%20%20%20.skm", blank},
        {"PUT", "/api/v3/groups/100/files/1", "fname=%20", blank},
        {"POST", "/api/v3/groups/100/files/new_empty", "name=%E3%80%80%E2%80%8B.skf", blank},
        {"POST", "/api/v3/groups/100/files/new_empty", "name=.skm", blank},
    };
    for (const auto &[method, path, form, message] : cases) {
        EXPECT_EQ(asUser(method, path, form),
                  QJsonObject({{"result", "invalidName"}, {"msg", message}}))
            << form.data();
    }
    // A refusal must also have changed nothing: no file was created by the POST requests, and file
    // 1 was not renamed by the PUT requests.
    const QJsonObject files = asUser("GET", "/api/v3/groups/100/files");
    EXPECT_EQ(files["files"].toArray().size(), 2);
    EXPECT_EQ(asUser("GET", "/api/v3/groups/100/files/1")["fname"], "Release process.skm");
}

// The write with the smaller time arrives last, so a service that kept whatever came last would
// answer "earlier". Starting the services again then shows that the kept text did not live in
// their memory alone.
TEST_F(Online, KeepTheLatestTextAcrossARestart)
{
    write("later", kLater + 1);
    write("earlier", kLater);
    useLocalServices();
    EXPECT_EQ(asUser("GET", QString(kMindMap) + "/content")["text"], "later");
}

TEST_F(Online, TreatLabelsAsDataInEveryFormat)
{
    // The indentation makes a tree: two topics under Root, and the leaf under the second. The
    // labels hold what a graph language, HTML, Markdown or a shell could take for its own syntax.
    write("Root\n  \"] x [image=\"/etc/passwd \\N &lt;\n  **bold** <b>tag</b>\n    $(leaf)",
          kLater);
    // The ticket stands in for cookie and signature: the exports below go through fetch without
    // either.
    const QString ticket = asUser("GET", QString(kMindMap) + "/content")["exportTicket"].toString();
    const auto exported = [&](const QString &format) {
        return fetch("GET", kMindMap + ("/export." + format + "?ticket=" + ticket));
    };
    // The label contains the four characters "&lt;" as text, so its ampersand is escaped once more
    // and "&amp;lt;" is expected. A label read as markup would not leave this text in the image.
    EXPECT_TRUE(exported("svg").contains("&quot;] x [image=&quot;/etc/passwd \\N &amp;lt;"));
    // The binary formats are told by their first bytes alone; their labels are not looked at.
    EXPECT_TRUE(exported("png").startsWith("\x89PNG"));
    EXPECT_TRUE(exported("jpg").startsWith("\xFF\xD8"));
    EXPECT_TRUE(exported("pdf").startsWith("%PDF"));

    // The converter takes this session from the body of the request, which therefore needs no
    // cookie.
    const QString session =
        asUser("GET", "/api/v3/editor/sketchery/account")["encrypted_session"].toString();
    const QJsonObject converted =
        object(fetch("POST", "/mindline-to-ppt/v1/convert",
                     R"({"file_id": "2", "encrypted_session": ")" + session.toUtf8() + "\"}"));
    const QString deck = writeFile("deck.pptx", fetch("GET", converted["url"].toString()));
    // A presentation is a zip archive, and -p prints one of its members. The third slide must show
    // the tags escaped for XML and the asterisks as they were typed.
    const QByteArray slide = toolOutput("unzip", {"-p", deck, "ppt/slides/slide3.xml"});
    EXPECT_TRUE(slide.contains("**bold** &lt;b&gt;tag&lt;/b&gt;") && slide.contains("$(leaf)"));
}

TEST_F(Online, TakeOnlyTheUploadThatWasAnnounced)
{
    const QString hub = "/vas-ai-hub/file-manager/v1/file";
    // md5sum prints the 32 hexadecimal digits first and a file name after them. "right" has the 5
    // bytes that the request announces.
    const QByteArray md5 = toolOutput("md5sum", {}, "right").left(32);
    const QJsonObject link = asUser("POST", hub + "/upload-link",
                                    R"({"file_size": 5, "file_md5": ")" + md5 + "\"}")["data"]
                                 .toObject();
    const QByteArray finish = R"({"file_id": ")" + link["file_id"].toString().toUtf8() + "\"}";

    // "wrong" has the announced length but another digest; "righ" is one byte short and "right!"
    // one too long.
    for (const char *content : {"wrong", "righ", "right!"})
        EXPECT_EQ(asUser("PUT", link["upload_link"].toString(), content)["result"],
                  "contentMismatch");
    EXPECT_EQ(asUser("POST", hub + "/upload-finish", finish)["result"], "notUploaded");

    // The refused attempts have not used up the link: the same one still takes the right content,
    // and only then can the upload be finished.
    EXPECT_EQ(asUser("PUT", link["upload_link"].toString(), "right")["result"], "ok");
    EXPECT_EQ(asUser("POST", hub + "/upload-finish", finish)["result"], "ok");
}

} // namespace
