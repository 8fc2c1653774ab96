/*
 * Drives the file dialog of the cloud plug-in as a user would, for local files and for folders of
 * the drive. The dialog keeps control until it is closed, so a test first registers what to do
 * once a widget is shown and then calls run. What was chosen comes back in two ways: as the list
 * that run returns and as options written to the shared member result. The drive is either the
 * local services or a scripted answer to the request for the groups.
 */
#include "tests/support/suitetest.h"

#include <kcloudfiledialog/kcfdinputboxbase.h>
#include <tsulite/lite/klitecontentdlg.h>
#include <zeb/pluginconfig.h>

#include <QFileDialog>
#include <QLabel>
#include <QLibrary>
#include <QTreeWidget>

using Options = KCfdInputBoxBase::Options;

namespace {

const Options kFolderOptions{{"IsOpenDirDialog", "1"}};

class CloudFileDialog : public SuiteTest
{
protected:
    // The box comes from a function that the plug-in library exports and is deleted when this
    // returns. It writes through the pointer to result, which is cleared first so that nothing of
    // an earlier run in the same test remains.
    QStringList run(const Options &options, bool isOpenDialog = true, QWidget *parent = nullptr)
    {
        const std::unique_ptr<KCfdInputBoxBase> box(reinterpret_cast<KCfdInputBoxBase *(*)()>(
            zeb::loadPluginModule("kcloudfiledialog", {})->resolve("CreateCfdInputBoxProxy"))());
        result.clear();
        box->configure(0, 0, options, &result, false);
        return box->run(parent, isOpenDialog, {});
    }

    // Must be called before run. It waits for the name and not just for the tree, since the tree
    // may be shown before its folders are there. The lambdas capture by value because they run
    // after this function has returned.
    static void chooseFolder(const QString &name)
    {
        const auto matches = [name] {
            const auto *tree = shown<QTreeWidget>();
            return tree ? tree->findItems(name, Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
        };
        when([=] { return !matches().isEmpty(); },
             [=] {
                 shown<QTreeWidget>()->setCurrentItem(matches().first());
                 shown<KLiteContentDlg>()->onLeftButtonClicked();
             });
    }

    Options result;
};

TEST_F(CloudFileDialog, OpensAndSavesLocalFiles)
{
    const QString file = writeFile("notes.txt", "");
    chooseInFileDialog(file);
    EXPECT_EQ(run({}), QStringList{file});
    EXPECT_EQ(object(result["BatchOpenData"].toUtf8())["local"],
              (QJsonArray{QJsonObject{{"path", file}}}));

    // The filters come as pairs of a label and its patterns, separated by bars. The pattern in the
    // label "Texts (*.txt)" gives way to the real ones, so the dialog offers "Texts (*.txt *.md)".
    whenShown<QFileDialog>([](QFileDialog &dialog) {
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"Texts (*.txt *.md)", "All (*)"}));
        // QFileDialog makes accept protected, while it is public in QDialog; the call is virtual
        // and still reaches the file dialog.
        static_cast<QDialog &>(dialog).accept();
    });
    run({{"InitialDir", scratchPath()},
         {"InitialName", "notes.txt"},
         {"Filters", "Texts (*.txt)|*.txt;*.md|All|*"}},
        false);
    EXPECT_EQ(result["SaveFileName"], file);
}

TEST_F(CloudFileDialog, ChoosesAFolderOfTheLocalDrive)
{
    useLocalServices();
    setProfileValue("account.ini", "account/companyid", 42);

    chooseFolder("Team");
    run(kFolderOptions);
    EXPECT_EQ(result["CloudGroupIds"], "200");
    EXPECT_EQ(result["CloudFileIds"], "5");
}

TEST_F(CloudFileDialog, NamesNestedFoldersAndRoots)
{
    // Inner is listed before its parent Outer, so the tree cannot be built in the order of the
    // answer. A parentid of "0" means the group itself, although the folder Loop has that id:
    // Inner goes up to Outer and from there to Mine. Taking Loop for the parent of Outer would
    // close a circle of 0, 2, 1 and 0.
    server.on("GET /api/groups", json(R"({"groups": [{"groupid": "9", "name": "Mine", "folders": [
        {"id": "2", "name": "Inner", "parentid": "1"}, {"id": "1", "name": "Outer", "parentid": "0"},
        {"id": "0", "name": "Loop", "parentid": "2"}]}]})"));

    chooseFolder("Inner");
    run(kFolderOptions);
    EXPECT_EQ(result["CloudFilePath"], "Mine/Outer/Inner");

    chooseFolder("Mine");
    run(kFolderOptions);
    // Choosing the group itself yields "0", the same id that its top folders give as their parent.
    EXPECT_EQ(result["CloudFileIds"], "0");
}

TEST_F(CloudFileDialog, ShowsFoldersOfAnyDepthCutWhereTheyGoTooDeep)
{
    // One group holds a chain of 200,000 folders, each in the one before; the other, one as deep
    // as the dialog shows.
    const auto group = [](const QString &id, const QString &name, int depth) {
        QStringList folders;
        // Folder n has folder n - 1 as its parent, and folder 1 has "0", the group. Code that
        // recursed once for each level could run out of stack at 200,000.
        for (int level = 1; level <= depth; ++level) {
            folders << QString(R"({"id": "%1", "name": "F%1", "parentid": "%2"})")
                           .arg(QString::number(level), QString::number(level - 1));
        }
        return QString(R"({"groupid": "%1", "name": "%2", "folders": [%3]})")
            .arg(id, name, folders.join(','));
    };
    server.on("GET /api/groups", json(QString(R"({"groups": [%1, %2]})")
                                          .arg(group("9", "Mine", 200'000), group("10", "Team", 64))
                                          .toUtf8()));

    when([] { return shown<QTreeWidget>() && shown<QTreeWidget>()->topLevelItemCount() == 2; },
         [] {
             auto *tree = shown<QTreeWidget>();
             const auto deepestIn = [tree](int group) {
                 QTreeWidgetItem *item = tree->topLevelItem(group);
                 // The sign that replaces the deeper folders has no item flags, which stops the
                 // descent at the last real folder.
                 while (item->childCount() == 1 && item->child(0)->flags() != Qt::NoItemFlags)
                     item = item->child(0);
                 return item;
             };
             QTreeWidgetItem *deepest = deepestIn(0);
             EXPECT_EQ(deepest->text(0), "F64");
             ASSERT_EQ(deepest->childCount(), 1);
             QTreeWidgetItem *sign = deepest->child(0);
             EXPECT_EQ(sign->text(0), "Deeper folders are not shown");
             // A chain of exactly 64 folders fits whole, so no sign may follow its last one.
             EXPECT_EQ(deepestIn(1)->text(0), "F64");
             EXPECT_EQ(deepestIn(1)->childCount(), 0);

             tree->setCurrentItem(sign);
             // The sign cannot become the current item, so it cannot be taken for a folder.
             EXPECT_NE(tree->currentItem(), sign);
             tree->setCurrentItem(deepest);
             shown<KLiteContentDlg>()->onLeftButtonClicked();
         });
    run(kFolderOptions);
    EXPECT_EQ(result["CloudFileIds"], "64");
    QStringList path{"Mine"};
    for (int level = 1; level <= 64; ++level)
        path << QString("F%1").arg(level);
    EXPECT_EQ(result["CloudFilePath"], path.join('/'));
}

TEST_F(CloudFileDialog, OffersNothingWhenTheDriveFails)
{
    const auto tellsOfFailure = [] {
        const auto *tree = shown<QTreeWidget>();
        return tree && tree->findChild<QLabel *>()->text().contains("could not");
    };
    when(tellsOfFailure, [] {
        auto *dialog = shown<KLiteContentDlg>();
        // With nothing to choose, the button must leave the dialog open; the reject that follows
        // is what lets run return.
        dialog->onLeftButtonClicked();
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    EXPECT_TRUE(run(kFolderOptions).isEmpty());
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(CloudFileDialog, IsCancelledByTheDeathOfItsParent)
{
    for (const Options &options : {Options(), kFolderOptions}) {
        auto *parent = new QWidget;
        // Deletes the parent while the dialog is still running inside run, which must then return
        // an empty list. Empty options lead to the dialog for local files, the others to the one
        // for folders.
        whenShown<QDialog>([parent](QDialog &) { delete parent; });
        EXPECT_TRUE(run(options, true, parent).isEmpty());
    }
}

} // namespace
