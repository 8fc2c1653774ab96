#include "tests/bridge/bridgetest.h"

#include "mindtoppt/kmindconvertpptdlg.h"
#include "mindtoppt/kwebmindconvertpptdlg.h"

using ConverterEntry = BridgeTest;

TEST_F(ConverterEntry, HandsTheLocalPageTheDiagramsOwnIdsAndKeepsOneDialog)
{
    KVireoSketcheryPage *page = openEditor();
    editor.call("sketcheryCheckLogined");
    const QJsonObject args = object(R"({"params": {"fileId": "other", "sceneEntry": "bar"}})");

    EXPECT_EQ(editor.call("openConvertToPptDlg", args),
              parsed(R"({"result": "ok", "message": "success"})"));
    ASSERT_TRUE(waitFor([] { return shown<KWebMindConvertPptDlg>(); }));
    PageDriver dialog(shown<KWebMindConvertPptDlg>());
    ASSERT_TRUE(dialog.waitForPage("entry.html"));
    EXPECT_EQ(dialog.evaluate("__SKETCHERY__"), parsed(R"({"sceneEntry": "bar", "fileId": "7",
        "groupId": "5", "parentId": "0", "userId": "1001", "encryptedSession": "the-session"})"));

    editor.call("openConvertToPptDlg", args);
    EXPECT_EQ(page->findChildren<KWebMindConvertPptDlg *>().size(), 1);
}

TEST_F(ConverterEntry, FallsBackToOneNativeDialogAndNeedsAPage)
{
    removePlugin("kwebmindconvertppt");
    openView("5", window());
    EXPECT_EQ(editor.call("openConvertToPptDlg")["result"], "ok");

    openEditor();
    editor.call("openConvertToPptDlg");
    ASSERT_TRUE(waitFor([] { return shown<KMindConvertPptDlg>(); }));
    editor.call("openConvertToPptDlg");

    const auto isDialog = [](QWidget *widget) { return widget->inherits("KMindConvertPptDlg"); };
    EXPECT_EQ(std::ranges::count_if(QApplication::allWidgets(), isDialog), 1);
}
