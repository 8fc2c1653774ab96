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
    QStringList run(const Options &options, bool isOpenDialog = true, QWidget *parent = nullptr)
    {
        const std::unique_ptr<KCfdInputBoxBase> box(reinterpret_cast<KCfdInputBoxBase *(*)()>(
            zeb::loadPluginModule("kcloudfiledialog", {})->resolve("CreateCfdInputBoxProxy"))());
        result.clear();
        box->configure(0, 0, options, &result, false);
        return box->run(parent, isOpenDialog, {});
    }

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

    whenShown<QFileDialog>([](QFileDialog &dialog) {
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"Texts (*.txt *.md)", "All (*)"}));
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
    server.on("GET /api/groups", json(R"({"groups": [{"groupid": "9", "name": "Mine", "folders": [
        {"id": "2", "name": "Inner", "parentid": "1"}, {"id": "1", "name": "Outer", "parentid": "0"},
        {"id": "0", "name": "Loop", "parentid": "2"}]}]})"));

    chooseFolder("Inner");
    run(kFolderOptions);
    EXPECT_EQ(result["CloudFilePath"], "Mine/Outer/Inner");

    chooseFolder("Mine");
    run(kFolderOptions);
    EXPECT_EQ(result["CloudFileIds"], "0");
}

TEST_F(CloudFileDialog, OffersNothingWhenTheDriveFails)
{
    const auto tellsOfFailure = [] {
        const auto *tree = shown<QTreeWidget>();
        return tree && tree->findChild<QLabel *>()->text().contains("could not");
    };
    when(tellsOfFailure, [] {
        auto *dialog = shown<KLiteContentDlg>();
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
        whenShown<QDialog>([parent](QDialog &) { delete parent; });
        EXPECT_TRUE(run(options, true, parent).isEmpty());
    }
}

} // namespace
