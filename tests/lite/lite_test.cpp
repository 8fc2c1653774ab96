/*
 * Exercises theme lookups, the content dialog and the toast on live widgets. Theme values come
 * through the application's skin object, so changing or deleting that object changes what later
 * lookups return.
 */
#include "tests/support/suitetest.h"

#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/lite/klitecontentdlg.h>
#include <tsulite/lite/klitetoastwidget.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

using LiteKit = SuiteTest;

QColor themeColor(const QString &name)
{
    // Magenta is the fallback, so a name missing from the theme can be told from a real colour.
    return KDrawHelper::getColorFromTheme("CommonThemePalette", "kd-color-" + name, Qt::magenta);
}

TEST_F(LiteKit, SkinReachesOpenWidgetsAndIsRemembered)
{
    QLabel label("text");
    label.show();
    const QColor lightText = label.palette().color(QPalette::WindowText);

    app->vireoSkin()->setDarkSkin(true);
    drainEvents();
    EXPECT_GT(label.palette().color(QPalette::WindowText).lightness(), lightText.lightness());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), themeColor("text-primary"));
    EXPECT_EQ(KDrawHelper::getHintFromTheme("FabelBaseConfig", "is-dark-skin", 0), 1);
    // A newly made KSkin must report dark too, so the choice cannot live in the application's skin
    // object alone.
    EXPECT_TRUE(KSkin(nullptr).isDarkSkin());
}

TEST_F(LiteKit, ThemeTakesPackagesAndFallsBackWithoutASkin)
{
    writeFile("extra.skpk", "[CommonThemePalette]\nkd-color-accent=#102030\n[Extra]\nrows=3\n");
    app->vireoSkin()->addSubPackage("extra", scratchPath(), {});
    EXPECT_EQ(themeColor("accent"), QColor("#102030"));
    EXPECT_EQ(KDrawHelper::getHintFromTheme("Extra", "rows", 0), 3);
    EXPECT_FALSE(KDrawHelper::loadIcon("more_dark").pixmap(16).isNull());

    // With the skin gone the added package no longer counts: rows gives the fallback 7, not 3, and
    // accent gives magenta, not #102030.
    delete app->vireoSkin();
    EXPECT_EQ(themeColor("accent"), Qt::magenta);
    EXPECT_EQ(KDrawHelper::getHintFromTheme("Extra", "rows", 7), 7);
    EXPECT_TRUE(KDrawHelper::loadIcon("more_dark").isNull());
}

TEST_F(LiteKit, DialogEndsWithTwoWhicheverWayItIsDismissed)
{
    const std::function<void(KLiteContentDlg &)> ways[] = {
        [](KLiteContentDlg &dialog) { dialog.findChild<QToolButton *>()->click(); },
        [](KLiteContentDlg &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](KLiteContentDlg &dialog) { dialog.close(); }};
    QWidget parent;
    parent.show();
    for (const auto &dismiss : ways) {
        whenShown<KLiteContentDlg>(dismiss);
        // The dialog is a temporary that dies at the end of this statement, so anything still
        // under the parent afterwards was left behind.
        EXPECT_EQ(KLiteContentDlg(&parent).exec(), 2);
    }
    EXPECT_TRUE(parent.children().isEmpty()) << "a shadow is left";
}

TEST_F(LiteKit, ToastGoesByItselfOrWithItsAnchor)
{
    auto anchor = std::make_unique<QWidget>();
    anchor->show();
    KLiteToastWidget toast;
    toast.setText("Busy");
    toast.setStayDuration(1);
    toast.show(anchor.get(), Qt::AlignTop);
    EXPECT_TRUE(toast.isVisible());
    EXPECT_TRUE(waitFor([&] { return !toast.isVisible(); }));

    // Without hiding by itself, the toast can only go because of its anchor.
    toast.setAutoHide(false);
    toast.show(anchor.get(), Qt::AlignTop);
    anchor.reset();
    // There is no wait here: the toast must be hidden by the time the anchor's destructor has
    // returned.
    EXPECT_FALSE(toast.isVisible());
}

} // namespace
