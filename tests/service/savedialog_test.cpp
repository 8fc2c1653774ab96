#include "tests/service/servicetest.h"

#include "service/driverequests.h"
#include "service/krenamedlg.h"

#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/lite/kskin.h>
#include <vireohost/kvireoapplication.h>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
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
        startDeleting(answerBox);
        ASSERT_TRUE(waitUntilIdle());
    }

    void startDeleting(const std::function<void(KLiteContentDlg &)> &answerBox =
                           &KLiteContentDlg::onLeftButtonClicked)
    {
        const auto box = [this] { return dialog->findChild<KLiteContentDlg *>(); };
        when([=] { return box() && box()->isVisible(); }, [=] { answerBox(*box()); });
        dialog->onRightButtonClicked();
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

TEST_F(SaveDialog, GivesUpOnANameThatIsAlwaysTaken)
{
    const HttpReply conflict =
        json(R"({"result": "fileNameConflict", "msg": "That name is taken."})", 403);
    const struct
    {
        const char *route, *groupId, *parentId;
        qsizetype puts, posts;
    } cases[] = {{"PUT *", "", "", 21, 0}, {"POST *", "5", "3", 21, 22}};
    for (const auto &[route, groupId, parentId, puts, posts] : cases) {
        SCOPED_TRACE(route);
        server.on("*", json("{}"));
        server.on(route, conflict);
        open();
        setFolder(groupId, parentId);
        confirm("New");
        const QStringList requests = sent();
        EXPECT_EQ(requests.filter(QRegularExpression("^PUT ")).size(), puts);
        EXPECT_EQ(requests.filter(QRegularExpression("^POST ")).size(), posts);
        EXPECT_EQ(requests.constLast(), route[1] == 'U' ? "PUT 5 New(20).skm" : "POST 5");
        EXPECT_EQ(toast(), "That name is taken.");
        EXPECT_TRUE(dialog->isVisible());

        // The next try starts again from the name itself.
        server.on("*", json("{}"));
        confirm("New");
        EXPECT_EQ(sent().constLast(), "PUT 5 New.skm");
        EXPECT_TRUE(isFinished());
    }
}

TEST_F(SaveDialog, WaitsForTheDriveBeforeItCloses)
{
    const HttpReply refusal = json(R"({"result": "denied", "msg": "No."})", 403);
    const struct
    {
        const char *route, *name, *groupId, *parentId;
        HttpReply reply;
        int result;
    } cases[] = {
        {"DELETE *", nullptr, "", "", json("{}"), KRenameDlg::LeftButton},
        {"DELETE *", nullptr, "", "", refusal, KRenameDlg::CloseButton},
        {"PUT *", "New", "", "", json("{}"), KRenameDlg::LeftButton},
        {"PUT *", "New", "", "", refusal, KRenameDlg::CloseButton},
        {"POST *", "Plan", "6", "3", json("{}"), KRenameDlg::LeftButton},
        {"POST *", "New", "6", "3", refusal, KRenameDlg::CloseButton},
    };
    for (const auto &[route, name, groupId, parentId, reply, result] : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(route, reply.body).toStdString());
        Gate gate;
        server.on(route, heldBy(gate, reply));
        open();
        const qsizetype before = server.requests(route).size();
        if (name) {
            setFolder(groupId, parentId);
            nameField()->setText(name);
            QTest::keyClick(nameField(), Qt::Key_Return);
        } else {
            startDeleting();
        }
        ASSERT_TRUE(waitFor([&] { return server.requests(route).size() > before; }));

        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QTest::keyClick(nameField(), Qt::Key_Return); // Nothing more goes out meanwhile.
        drainEvents();
        EXPECT_TRUE(dialog->isVisible());

        gate.open();
        EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(dialog->result(), result);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(server.requests(route).size(), before + 1);
    }
    EXPECT_EQ(shellCalls("delRoamingFileRecord").size(), 1);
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

TEST_F(SaveDialog, SendsNothingForThePreviousUserOnceTheNextHasSignedIn)
{
    const HttpReply conflict = json(R"({"result": "fileNameConflict"})", 403);
    const struct
    {
        const char *route, *groupId, *parentId;
        HttpReply reply;
        QStringList requests;
    } cases[] = {{"PUT *", "", "", conflict, {"PUT 5 A's plan.skm"}},
                 {"POST *", "6", "3", json("{}"), {"POST 5"}},
                 {"POST *", "6", "3", conflict, {"POST 5"}}};
    for (const auto &[route, groupId, parentId, reply, requests] : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(route, reply.body).toStdString());
        setProfileValue("account.ini", "account/userid", "1001");
        setProfileValue("account.ini", "account/cookie", "quelm_sid=previous-user");
        emit app->getAccountSDK()->currentAccountChanged();
        Gate gate;
        server.on("*", json("{}"));
        server.on(route, heldBy(gate, reply));
        open();
        setFolder(groupId, parentId);
        nameField()->setText("A's plan");
        QTest::keyClick(nameField(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !server.requests(route).isEmpty(); }));

        changeAccount();
        gate.open();
        ASSERT_TRUE(waitUntilIdle());
        drainEvents();
        EXPECT_EQ(sent(), requests);
        EXPECT_EQ(toast(),
                  KRenameDlg::tr("The account has changed, so this diagram is left as it is."));
        EXPECT_TRUE(dialog->isVisible());

        // Nor does anything go out when the user tries again.
        confirm("A's plan");
        askToDelete();
        EXPECT_TRUE(sent().isEmpty());
        for (const HttpRequest &request : server.requests())
            EXPECT_EQ(request.headers["cookie"], "quelm_sid=previous-user");
    }
    EXPECT_TRUE(shellCalls("delRoamingFileRecord").isEmpty());
}

TEST_F(SaveDialog, ThatTheUserClosedClosesWhenTheAccountChanges)
{
    Gate gate;
    server.on("PUT *", heldBy(gate, json("{}")));
    open();
    nameField()->setText("New");
    QTest::keyClick(nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !server.requests("PUT *").isEmpty(); }));
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());

    changeAccount();
    EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), KRenameDlg::CloseButton);
    gate.open();
}

TEST_F(SaveDialog, StaysOpenAndSaysWhy)
{
    open();
    confirm("");
    EXPECT_EQ(toast(), KRenameDlg::tr("file name can not be empty"));
    confirm("Plan\t2");
    EXPECT_EQ(toast(), KVireoSketcheryHelper::tr("A name cannot hold control characters."));
    confirm("   "); // A blank name, once its extension is added.
    EXPECT_EQ(toast(), KVireoSketcheryHelper::tr("This name cannot be used."));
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

TEST_F(SaveDialog, ItsFolderButtonFollowsTheSkin)
{
    const auto picture = [](const QIcon &icon) { return icon.pixmap(16).toImage(); };
    open();
    const auto *button = dialog->findChild<QToolButton *>("KRenameDlgIconLable");
    for (const bool dark : {true, false}) {
        app->vireoSkin()->setDarkSkin(dark);
        const QImage expected = picture(KDrawHelper::loadIcon(dark ? "more_dark" : "more"));
        EXPECT_TRUE(picture(button->icon()) == expected) << dark;
        EXPECT_FALSE(picture(button->icon())
                     == picture(KDrawHelper::loadIcon(dark ? "more" : "more_dark")))
            << dark;
    }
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

    /// A diagram of the personal group, from its form.
    void create(const QByteArray &form)
    {
        QNetworkAccessManager network;
        const QNetworkReply *creation = network.post(
            driveRequest(network, QNetworkAccessManager::PostOperation, newEmptyFileUrl("100"),
                         {{"Content-Type", "application/x-www-form-urlencoded"}}),
            form);
        ASSERT_TRUE(waitFor([&] { return creation->isFinished(); }));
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
    create("name=Plan.skm");
    open("Release process", "1", "100");
    confirm("Plan");
    EXPECT_TRUE(isFinished());
    EXPECT_EQ(find("100", "1"), "/Plan(1).skm");
}

TEST_F(SaveDialogOnTheDrive, MovesIntoAFolderThatHoldsItsName)
{
    create("name=Release process.skm&parentid=3");
    const std::pair<const char *, const char *> cases[] = {
        {"Launch plan", "Projects/Launch plan.skm"},
        {"Release process", "Projects/Release process(1).skm"}};
    for (const auto &[name, place] : cases) {
        open("Release process", "1", "100");
        chooseFolder("Projects");
        confirm(name);
        EXPECT_TRUE(isFinished()) << name;
        EXPECT_EQ(find("100", "1"), place);

        open(name, "1", "100");
        setFolder("100", "0");
        confirm("Release process");
        ASSERT_TRUE(isFinished());
    }
}

} // namespace
