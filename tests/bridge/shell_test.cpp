#include "tests/bridge/bridgetest.h"

#include <vireohost/window/kvireocentralarea.h>
#include <zeb/dirs.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

class Shell : public BridgeTest
{
protected:
    QJsonValue createShortcut(const QString &path, const QString &fileId, const QString &type)
    {
        chooseInFileDialog(path);
        return editor.call("createShortcut",
                           {{"fileid", fileId}, {"type", type}, {"name", "Plan"}});
    }

    /// What an independent reader finds under that heading of the link.
    QString linkField(const QString &name, const QString &heading) const
    {
        const QString report = toolOutput("lnkinfo", {scratchPath(name)});
        return report.section(heading, 1).section('\n', 0, 0).section(": ", 1);
    }

    int pageCount(KVireoPluginWidget::WidgetType type)
    {
        const QList<KVireoPage *> pages = window()->centralArea()->pages();
        return std::ranges::count(pages, type, &KVireoPage::widgetType);
    }
};

TEST_F(Shell, TheShellsOwnMethodsAnswerWithACallStatus)
{
    openEditor();
    const struct
    {
        const char *method;
        QJsonObject args;
        QByteArray expected;
    } cases[] = {
        {"webFileReady", {{"fileId", "7"}, {"groupId", "5"}, {"fileName", "Plan"}}, "{}"},
        {"onMenuItemDataReady", object(R"({"DS_CopyLink": {"text": "Copy", "isVisible": true}})"),
         "{}"},
        {"common.util.innerOpenUrl", {{"url", "plugin://pageSketchery_Mind?8&5"}}, "{}"},
        {"common.util.innerOpenUrl",
         {{"url", "file:///etc/passwd"}},
         R"({"errormsg": "the address cannot be opened"})"},
        {"common.event.addEventListener", {{"eventName", "onNameChange"}, {"handler", "h"}}, "{}"},
        {"common.event.addEventListener",
         {{"eventName", "onNameChange"}},
         R"({"errormsg": "eventName or handler is empty"})"},
        {"common.event.removeEventListener",
         {{"eventName", "onNameChange"}, {"handler", "h"}},
         "{}"},
        {"common.account.login", {}, "{}"},
    };
    for (const auto &[method, args, expected] : cases) {
        QJsonObject answer = object(expected);
        answer.insert("callstatus", answer.isEmpty() ? "ok" : "error");
        EXPECT_EQ(editor.call(method, args), answer) << method;
    }
}

TEST_F(Shell, OpensEachKindOfLocalFileInItsOwnWay)
{
    openEditor();
    const auto open = [this](const QString &path) {
        editor.call("openLocalFile", {{"filename", percentEncoded(path)}});
        return path;
    };
    const QString script = writeFile("run.sh", "#!/bin/sh\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
    for (const QString &refused : {script, writeFile("a.desktop", ""), scratchPath("gone.png")})
        open(refused);

    const QString document = open(writeFile("my plan.pdf", "x"));
    ASSERT_EQ(shellCalls("notifyOpenFiles").size(), 1);
    EXPECT_EQ(shellCalls("notifyOpenFiles")[0]["files"], QJsonArray{document});
    EXPECT_TRUE(shellCalls("StartDetach").isEmpty());

    // A vector picture may hold scripts, which whatever opens it would run.
    const QString vector = open(writeFile("plan.svg", "<svg/>"));
    EXPECT_EQ(shellCalls("exploreTo").value(0), (QJsonObject{{"path", vector}, {"select", true}}));

    const QString capitals = open(writeFile("plan.PNG", "x"));
    ASSERT_TRUE(waitFor([&] { return desktopOpened().contains(capitals); }));
    EXPECT_THAT(desktopOpened().filter(QRegExp("run.sh|a.desktop|gone|svg")), testing::IsEmpty());
    EXPECT_EQ(shellCalls("ShellExecuteExW").size(), 1);

    const QString picture = open(writeFile("plan.png", "x"));
    EXPECT_EQ(shellCalls("StartDetach").value(0),
              (QJsonObject{{"program", zeb::dirs::launchPath() + "/photolaunch.exe"},
                           {"arguments", QJsonArray{"/photo", "/view", '"' + picture + '"'}}}));
}

TEST_F(Shell, AShortcutOpensItsDiagramAndCarriesNothingElse)
{
    openEditor();
    EXPECT_EQ(createShortcut(scratchPath("Plän"), "9", "flow")["result"], "ok");
    EXPECT_EQ(createShortcut(scratchPath("b.lnk"), "9 --profile=\"x&", "mind")["result"], "ok");

    EXPECT_EQ(linkField("b.lnk", "Command line arguments"),
              "plugin://pageSketchery_Mind?9%20--profile%3D%22x%26&5");
    EXPECT_EQ(linkField("b.lnk", "Icon index"), "2");
    EXPECT_EQ(linkField("Plän.lnk", "Icon index"), "1");

    const KVireoSketcheryPage *page = openDiagram(linkField("Plän.lnk", "Command line arguments"));
    EXPECT_EQ(page->widgetType(), KVireoPluginWidget::SketcheryFlow);
    EXPECT_EQ(page->fileId(), "9");
}

TEST_F(Shell, AShortcutThatWasNotWrittenIsNotReportedDone)
{
    openView("6");
    EXPECT_EQ(editor.call("createShortcut"), failedBecause("fileid is empty"));
    EXPECT_EQ(createShortcut({}, "9", "flow"), QJsonValue());
    EXPECT_EQ(createShortcut(scratchPath("missing/taken"), "9", "flow"),
              failedBecause("something wrong occurs, write file failed"));

    EXPECT_EQ(createShortcut(scratchPath("free"), "9", "other")["result"], "ok");
    EXPECT_EQ(linkField("free.lnk", "Command line arguments"), "plugin://pageSketchery_Mind?9&6");
}

TEST_F(Shell, AShortcutReplacesOnlyWhatTheUserAgreedToReplace)
{
    openView("6");
    const struct
    {
        const char *typed;
        const char *existing;
        bool isAsked;
        const char *written; ///< Empty when the existing file is replaced.
    } cases[] = {
        {"a/Plan", "a/Plan.lnk", true, ""},
        {"b/Plan.lnk", "b/Plan.lnk", true, ""},
        // Windows takes these for the same name.
        {"c/Plan", "c/plan.LNK", false, "c/Plan(1).lnk"},
        {"d/Plan.LNK", "d/PLAN.lnk", false, "d/Plan(1).lnk"},
        {"e/notes.txt", "e/notes.txt.lnk", false, "e/notes.txt(1).lnk"},
    };
    for (const auto &row : cases) {
        writeFile(row.existing, "mine");
        bool isAsked = false;
        whenShown<QFileDialog>([&](QFileDialog &dialog) {
            const QPointer<QFileDialog> guard(&dialog);
            when([=] { return !guard || shown<QMessageBox>(); },
                 [&] {
                     if (QMessageBox *question = shown<QMessageBox>()) {
                         isAsked = true;
                         question->button(QMessageBox::Yes)->click();
                     }
                 });
            dialog.findChild<QLineEdit *>("fileNameEdit")->setText(scratchPath(row.typed));
            static_cast<QDialog &>(dialog).accept();
        });
        EXPECT_EQ(editor.call("createShortcut", {{"fileid", "9"}, {"type", "flow"}})["result"],
                  "ok")
            << row.typed;

        EXPECT_EQ(isAsked, row.isAsked) << row.typed;
        const QString written = *row.written ? row.written : row.existing;
        EXPECT_EQ(linkField(written, "Command line arguments"), "plugin://pageSketchery_Flow?9&6")
            << row.typed;
        if (*row.written) {
            EXPECT_EQ(readFile(scratchPath(row.existing)), "mine") << row.typed;
        }
        EXPECT_EQ(QDir(QFileInfo(scratchPath(row.existing)).path()).count(), *row.written ? 4 : 3)
            << row.typed;
    }
}

TEST_F(Shell, SwitchesToTheShellsPagesWithoutDoublingThem)
{
    openEditor();
    editor.call("openFabelPage", {{"params", QJsonObject{{"id", 1}}}});
    EXPECT_EQ(pageCount(KVireoPluginWidget::Fabel), 0);

    for (int round = 0; round < 2; ++round) {
        editor.call("openCloudDocsPage");
        EXPECT_EQ(window()->centralArea()->currentPage()->widgetType(),
                  KVireoPluginWidget::CloudDocs);
        editor.call("openFabelPage", {{"action", "show"}, {"params", QJsonObject{{"id", 1}}}});
        EXPECT_EQ(window()->centralArea()->currentPage()->widgetType(), KVireoPluginWidget::Fabel);
    }
    EXPECT_EQ(pageCount(KVireoPluginWidget::Fabel), 1);
    const QJsonObject detail = shellCalls("commonFabelPageShowDetail").value(0);
    EXPECT_EQ(detail["action"], "show");
    EXPECT_EQ(object(detail["params"].toString().toUtf8())["id"], 1);
}

TEST_F(Shell, OpensTheFeedbackPageWithTheProductInItsQuery)
{
    openEditor();
    const QJsonObject product{{"productId", "1"}, {"productName", "R&D ü#"}, {"appName", "a"}};
    EXPECT_EQ(editor.call("openFeedback", {{"productId", "1"}}), errorBecause("params has empty."));
    setDomain("get", "nowhere");
    EXPECT_EQ(editor.call("openFeedback", product), errorBecause("get domain url is invalid."));
    setDomain("get", "ftp://example.com");
    EXPECT_EQ(editor.call("openFeedback", product), errorBecause("open url failed."));

    setDomain("get", server.url("/old?lang=en"));
    EXPECT_EQ(editor.call("openFeedback", product)["result"], "ok");
    ASSERT_TRUE(waitForRequests("GET /feedback/pc"));
    const QString target = server.requests("GET /feedback/pc")[0].target;
    EXPECT_THAT(
        target.toStdString(),
        testing::MatchesRegex("/feedback/pc[?]lang=en&product_id=1&product_name=R%26D%20%C3%"
                              "BC%23&app_type=client&app_name=a&app_version=.+&app_dist=.+&"
                              "app_hdid=.+&tofeedback=true"));
}
