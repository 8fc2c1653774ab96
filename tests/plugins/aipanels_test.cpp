/*
 * Runs the report and reference plug-ins with parameters such as a page would pass, then looks
 * through the widgets for the panels that they leave behind.
 */
#include "tests/support/suitetest.h"

#include <tsulite/app/kcefviewmanager.h>
#include <tsulite/app/kpluginmanager.h>
#include <tsulite/lite/klitestandindlg.h>

#include <QTreeWidget>

namespace {

class AiPanel : public SuiteTest
{
protected:
    void run(const QString &plugin, const QVariantMap &params) const
    {
        ASSERT_TRUE(app->getPluginMgr()->runPlugin(plugin, {{"RunningParams", params}}));
        drainEvents();
    }
};

TEST_F(AiPanel, TheReportShowsItsContent)
{
    window();
    run("kwebaireport", {{"report_content", R"({"content": {"output": "<b>text</b>"}})"}});

    const auto *panel = shown<KLiteStandInDlg>();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isModal());
    // The match is exact and in column 1, so the tags must appear as text and not as bold type.
    EXPECT_EQ(
        panel->findChild<QTreeWidget *>()->findItems("<b>text</b>", Qt::MatchRecursive, 1).size(),
        1);
}

TEST_F(AiPanel, EachViewHasOneReferencePanel)
{
    QWidget first;
    QWidget second;
    app->getWebviewManager()->setParentWidget("first", &first);
    app->getWebviewManager()->setParentWidget("second", &second);

    // Showing the panel twice for the first view must not make a second one.
    for (const char *view : {"first", "first", "second"})
        run("kwebaireference", {{"viewId", view}, {"isShow", true}});
    run("kwebaireference", {{"viewId", "second"}, {"isShow", false}});

    EXPECT_EQ(first.findChildren<KLiteStandInDlg *>().size(), 1);
    // findChildren finds hidden widgets too, so the panel must have been destroyed and not merely
    // hidden.
    EXPECT_EQ(second.findChildren<KLiteStandInDlg *>().size(), 0);
}

} // namespace
