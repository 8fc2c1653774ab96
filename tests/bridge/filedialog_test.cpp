#include "tests/bridge/bridgetest.h"

#include <QFileDialog>

class FileDialog : public BridgeTest
{
protected:
    QJsonValue show(QJsonObject args)
    {
        args.insert("title", "Pick");
        args.insert("filters", "All (*)");
        return editor.call("showFileDialog", args);
    }

    QJsonValue rememberedFolder(const QString &type)
    {
        return editor.call("getDownloadDefaultPath", {{"type", type}})["defaultpath"];
    }
};

TEST_F(FileDialog, AnswersTheChoiceAndRemembersItsFolderByType)
{
    openView();
    const QString opened = writeFile("in/a.txt", "");
    const QString saved = writeFile("out/b.txt", "");

    chooseInFileDialog(opened);
    EXPECT_EQ(show({{"isOpenDlg", true}, {"type", "MIND"}})["data"]["local"][0]["path"], opened);
    chooseInFileDialog(saved);
    EXPECT_EQ(show({{"type", "mind map"}}), (QJsonObject{{"result", "ok"}, {"data", saved}}));
    EXPECT_EQ(rememberedFolder("mind"), scratchPath("in"));
    EXPECT_EQ(rememberedFolder("flow"), scratchPath("out"));

    whenShown<QFileDialog>([&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.selectedFiles(), QStringList{scratchPath("in/c.txt")});
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Keep");
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        dialog.reject();
    });
    EXPECT_EQ(show(object(R"({"type": "mind", "initialFileName": "c.txt", "confirmButton": "Keep",
                              "isConfirmOverwrite": true})")),
              parsed(R"({"result": "cancel"})"));
}

TEST_F(FileDialog, NeedsATitleFiltersAndItsPlugIn)
{
    removePlugin("kcloudfiledialog");
    openView();
    EXPECT_EQ(editor.call("showFileDialog", {{"title", "Pick"}}),
              errorBecause("title or filter is empty."));
    EXPECT_EQ(show({}), errorBecause("create input box failed."));
}
