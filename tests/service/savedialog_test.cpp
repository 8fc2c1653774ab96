#include "tests/service/servicetest.h"

#include "service/driverequests.h"
#include "service/krenamedlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using testing::ElementsAre;

namespace {

class SaveDialog : public ServiceTest
{
protected:
    SaveDialog() { server.on("*", json("{}")); }
    ~SaveDialog() override { delete dialog; }

    void open(const QString &name = "Plan", const QString &fileId = "7",
              const QString &groupId = "5")
    {
        delete dialog;
        dialog = new KRenameDlg(nullptr, fileId, groupId, 0, "flow", name);
        dialog->open();
    }

    QLineEdit *nameField() const { return dialog->findChildren<QLineEdit *>().at(0); }
    QLineEdit *pathField() const { return dialog->findChildren<QLineEdit *>().at(1); }
    void browse() { dialog->findChild<QToolButton *>("KRenameDlgIconLable")->click(); }

    /// What the cloud file dialog leaves behind.
    void setFolder(const QString &groupId, const QString &parentId)
    {
        pathField()->setProperty("groupId", groupId);
        pathField()->setProperty("parentId", parentId);
    }

    void confirm(const QString &name)
    {
        nameField()->setText(name);
        QTest::keyClick(nameField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntilIdle());
    }

    void askToDelete(const std::function<void(KLiteContentDlg &)> &answerBox =
                         &KLiteContentDlg::onLeftButtonClicked)
    {
        const auto box = [this] { return dialog->findChild<KLiteContentDlg *>(); };
        when([=] { return box() && box()->isVisible(); }, [=] { answerBox(*box()); });
        dialog->onRightButtonClicked();
        ASSERT_TRUE(waitUntilIdle());
    }

    bool isFinished() const { return !dialog->isVisible() && dialog->result() == 1; }

    QString toast() const
    {
        const auto *widget = shown<KLiteToastWidget>();
        return widget ? widget->text() : QString();
    }

    /// The requests since the last time, as "<method> <group> <new name>".
    QStringList sent()
    {
        QStringList all;
        for (const HttpRequest &request : server.requests()) {
            const QStringList words{request.method, request.path.section('/', 4, 4),
                                    request.form().value("fname")};
            all << words.join(' ').trimmed();
        }
        return all.mid(std::exchange(m_knownRequests, all.size()));
    }

    QPointer<KRenameDlg> dialog;

private:
    int m_knownRequests = 0;
};

TEST_F(SaveDialog, AsksTheDriveForNoMoreThanHasChanged)
{
    const struct
    {
        const char *name, *groupId, *parentId;
        QStringList requests;
    } cases[] = {{"Plan", "", "", {}},
                 {"Plan", "5", "0", {}},
                 {"New", "5", "0", {"PUT 5 New.skm"}},
                 {"Plan", "", "3", {"POST 5"}},
                 {"New", "6", "0", {"POST 5", "PUT 6 New.skm"}}};
    for (const auto &[name, groupId, parentId, requests] : cases) {
        open();
        setFolder(groupId, parentId);
        confirm(name);
        EXPECT_EQ(sent(), requests);
        EXPECT_TRUE(isFinished());
    }
    EXPECT_EQ(events("mindandflow_close_conserveclick").constLast(),
              object(R"({"functiontype": "flow", "button": "confirm", "rename": "yes"})"));
}

TEST_F(SaveDialog, NumbersANameUntilItIsFree)
{
    server.on("PUT *", [](const HttpRequest &request) {
        return request.form()["fname"].contains("(2)")
                   ? json("{}")
                   : json(R"({"result": "fileNameConflict"})", 403);
    });
    open();
    confirm("%1");
    EXPECT_THAT(sent(), ElementsAre("PUT 5 %1.skm", "PUT 5 %1(1).skm", "PUT 5 %1(2).skm"));
    EXPECT_TRUE(isFinished());
}

TEST_F(SaveDialog, FollowsTheFileOnceItHasBeenMoved)
{
    server.on("PUT *", json(R"({"result": "denied", "msg": "No."})", 403));
    open();
    setFolder("6", "3");
    confirm("New");
    confirm("Newer");
    EXPECT_THAT(sent(), ElementsAre("POST 5", "PUT 6 New.skm", "PUT 6 Newer.skm"));

    setFolder("6", "0"); // The root is no longer where the file is.
    confirm("New");
    askToDelete();
    EXPECT_THAT(sent(), ElementsAre("POST 6", "PUT 6 New.skm", "DELETE 6"));
    EXPECT_TRUE(isFinished());
    EXPECT_EQ(shellCalls("delRoamingFileRecord").size(), 1);
}

TEST_F(SaveDialog, StaysOpenAndSaysWhy)
{
    open();
    confirm("");
    EXPECT_EQ(toast(), KRenameDlg::tr("file name can not be empty"));
    confirm("Plan\t2");
    EXPECT_EQ(toast(), KVireoSketcheryHelper::tr("A name cannot hold control characters."));
    EXPECT_TRUE(sent().isEmpty());

    server.on("*", json(R"({"result": "denied", "msg": "<b>No</b>"})"));
    confirm("New");
    EXPECT_EQ(toast(), "<b>No</b>");
    EXPECT_EQ(shown<KLiteToastWidget>()->findChildren<QLabel *>().constLast()->textFormat(),
              Qt::PlainText);

    server.on("*", json(R"({"result": "denied"})", 403));
    setFolder("5", "3");
    confirm("New");
    EXPECT_EQ(toast(), "denied");

    server.on("*", json("", 500));
    askToDelete();
    EXPECT_EQ(toast(), KVireoSketcheryHelper::tr("network error!"));
    EXPECT_EQ(events("mindandflow_close_result").constLast()["deleteresult"], "no");
    EXPECT_TRUE(shellCalls("delRoamingFileRecord").isEmpty());

    emit drive->onDeleteFileSuccess("8", true);
    emit drive->onRenameSuccess("8", true);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SaveDialog, DeletesOnlyWhenTheUserConfirms)
{
    open("<i>&");
    askToDelete([](KLiteContentDlg &box) {
        EXPECT_TRUE(box.findChild<QLabel *>("KLiteDialogContent")
                        ->text()
                        .contains("<b>&lt;i&gt;&amp;</b>"));
        box.onRightButtonClicked();
    });
    askToDelete([](KLiteContentDlg &box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_TRUE(dialog->isVisible());

    askToDelete([this](KLiteContentDlg &) { delete dialog; });
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(events("mindandflow_close_conserveclick").isEmpty());
}

TEST_F(SaveDialog, KeepsItsFolderWithoutTheCloudFileDialog)
{
    removePlugin("kcloudfiledialog");
    open();
    browse();
    EXPECT_EQ(pathField()->text(), KRenameDlg::tr("Cloud Documents"));
}

/// The local drive starts with the diagrams 1 and 2 in the personal group, 100.
class SaveDialogOnTheDrive : public SaveDialog
{
protected:
    void SetUp() override
    {
        setProfileValue("account.ini", "account/companyid", "42");
        useLocalServices();
    }

    /// An empty name cancels the folder dialog.
    void chooseFolder(const QString &name)
    {
        when([] { return shown<QTreeWidget>() && shown<QTreeWidget>()->topLevelItemCount() > 0; },
             [name] {
                 auto *tree = shown<QTreeWidget>();
                 tree->setCurrentItem(tree->findItems(name, Qt::MatchRecursive).value(0));
                 QTest::keyClick(tree->window(), name.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
             });
        browse();
    }

    /// "<folder>/<name>" below the group; empty when the group has no such file.
    QString find(const QString &groupId, const QString &fileId)
    {
        QSignalSpy names(drive, &KVireoSketcheryHelper::updateSketcheryName);
        QSignalSpy paths(drive, &KVireoSketcheryHelper::updateSketcherySrc);
        drive->requestFileName(groupId, fileId);
        drive->requestFilePath(groupId, fileId);
        if (!waitUntilIdle() || names.isEmpty() || paths.isEmpty())
            return {};
        return paths[0][1].toString().section('/', 1) + '/' + names[0][1].toString();
    }
};

TEST_F(SaveDialogOnTheDrive, KeepsRenamesMovesAndDeletes)
{
    open("Release process", "1", "100");
    chooseFolder("");
    confirm("Release process");
    EXPECT_TRUE(isFinished());
    EXPECT_EQ(find("100", "1"), "/Release process.skm");

    open("Release process", "1", "100");
    confirm("R&D=100%+");
    EXPECT_EQ(find("100", "1"), "/R&D=100%+.skm");

    open("R&D=100%+", "1", "100");
    chooseFolder("Team");
    EXPECT_TRUE(pathField()->text().endsWith("/Team"));
    confirm("Plan");
    EXPECT_TRUE(isFinished());
    EXPECT_EQ(find("200", "1"), "Team/Plan.skm");

    open("Plan", "1", "200");
    askToDelete();
    EXPECT_TRUE(isFinished());
    EXPECT_EQ(find("200", "1"), "");
}

TEST_F(SaveDialogOnTheDrive, GetsPastANameThatIsTaken)
{
    QNetworkAccessManager network;
    const QNetworkReply *creation = network.post(
        driveRequest(network, QNetworkAccessManager::PostOperation, newEmptyFileUrl("100"),
                     {{"Content-Type", "application/x-www-form-urlencoded"}}),
        "name=Plan.skm");
    ASSERT_TRUE(waitFor([&] { return creation->isFinished(); }));

    open("Release process", "1", "100");
    confirm("Plan");
    EXPECT_TRUE(isFinished());
    EXPECT_EQ(find("100", "1"), "/Plan(1).skm");
}

} // namespace
