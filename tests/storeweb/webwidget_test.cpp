#include "tests/support/addontest.h"

#include "storelib/script/kfabelcommonjsapi.h"
#include "storelib/web/kfabelcommonwebdiaglog.h"

#include <tsulite/lite/kliteskeletonwaitingwidgetbase.h>
#include <windows.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class ShopApi : public KFabelCommonJsApi
{
    Q_OBJECT

public:
    using KFabelCommonJsApi::KFabelCommonJsApi;
    QString moduleName() const override { return "shop"; }

signals:
    void dragWidget();
};

class Skeleton : public KLiteSkeletonWaitingWidgetBase
{
public:
    void restyle() override { ++restyled; }
    int restyled = 0;
};

/// A store page as its author would write it.
class Shop : public KFabelCommonWebDiaglog
{
public:
    ShopApi *api = nullptr;
    Skeleton *skeleton = nullptr;

protected:
    tsulite::KxCommonJsApi *createJsApiObject(KxWebViewJsApiRunner *runner) override
    {
        return api = new ShopApi(runner, this);
    }
    QWidget *createWaitingWidget() override { return skeleton = new Skeleton; }
};

class StoreWebWidget : public AddOnTest
{
protected:
    StoreWebWidget()
    {
        server.on("GET /shop", html());
        shop.resize(400, 300);
        shop.show();
    }

    void open()
    {
        shop.load(server.url("/shop"), "shop");
        ASSERT_TRUE(page.waitForPage("/shop"));
    }

    /// Of each report so far, the reason of a failure or "ok".
    QStringList loadOutcomes() const
    {
        QStringList outcomes;
        for (const QJsonObject &report : events("fabel_common_webpage_perf"))
            outcomes << report["error_reason"].toString("ok");
        return outcomes;
    }

    Shop shop;
    PageDriver page{&shop};
    QSignalSpy shownSpy{&shop, &KFabelCommonWebWidget::loadFinished};
};

TEST_F(StoreWebWidget, KeepsCallbacksInOrderUntilTheScriptIsReady)
{
    const auto send = [this](int number) { shop.callbackToJS("note", {{"n", number}}); };
    send(0); // There is no script object yet.
    open();
    page.listen("note");
    for (const int number : {1, 2, 3})
        send(number);
    page.call("notifyWebPerfCollect");
    EXPECT_TRUE(page.received("note").isEmpty());

    page.call("onScriptReady");
    send(4);
    page.waitForCallback("note", 3);
    EXPECT_EQ(page.received("note"), parsed(R"([{"result": {"n": 1}}, {"result": {"n": 2}},
                                                {"result": {"n": 3}}, {"result": {"n": 4}}])"));
    EXPECT_TRUE(shop.skeleton->isVisible());
}

TEST_F(StoreWebWidget, ShowsThePageWhenItAsksAndReportsOnlyTheFirstOfTheProcess)
{
    const qint64 requested = QDateTime::currentMSecsSinceEpoch() - 100'000;
    shop.setProperty("startLoadTime", quint64(requested));
    shop.setProperty("needDownload", true);
    open();
    page.listen("note");
    shop.callbackToJS("note", {});
    page.call("showWindow");
    page.waitForCallback("note");
    EXPECT_TRUE(page.view()->isVisible());
    EXPECT_EQ(shownSpy.size(), 1);
    EXPECT_EQ(loadOutcomes(), QStringList{"ok"});

    // With the kit's own script object, a page is shown when it has loaded.
    KFabelCommonWebWidget plain;
    plain.setProperty("startLoadTime", quint64(requested));
    plain.load(server.url("/shop"), "plain");
    ASSERT_TRUE(waitFor([this] { return loadOutcomes().size() == 2; }));

    const QList<QJsonObject> reports = events("fabel_common_plugin_show");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0]["plugin_name"], "shop");
    EXPECT_EQ(reports[0]["contain_download"], "true");
    EXPECT_GE(reports[0]["plugin_total"].toString().toLongLong()
                  - reports[0]["plugin_pageload"].toString().toLongLong(),
              99'000);
}

TEST_F(StoreWebWidget, GivesWayToTheErrorPageAndCanLoadAgain)
{
    server.on("GET /slow*", heldBy(Gate(), html()));
    const struct
    {
        QString url;
        std::chrono::milliseconds timeout;
    } failures[] = {{server.url("/slow?a=%20"), 300ms}, {ScriptedServer::refusingUrl(), 1h}};
    for (const auto &[url, timeout] : failures) {
        shownSpy.clear();
        shop.load(url, "shop", timeout);
        ASSERT_TRUE(waitFor([this] { return !shownSpy.isEmpty(); }));
        EXPECT_TRUE(page.view()->isVisible());
        EXPECT_TRUE(page.waitForPage("error.html"));
    }
    EXPECT_TRUE(logText().contains("[shop] onLoadedTimeout timeout: 300ms, url: "
                                   + server.url("/slow?a=") + ", status: loading"));

    open();
    page.call("webLoadFinish");
    EXPECT_EQ(loadOutcomes(), QStringList({"timeout 300", "load failed", "ok"}));
    EXPECT_TRUE(events("fabel_common_plugin_show").isEmpty());
}

TEST_F(StoreWebWidget, TellsOfANewSkinEvenBeforeThePageIsReady)
{
    open();
    page.listen("onSkinChanged");
    app->vireoSkin()->setDarkSkin(true);
    EXPECT_TRUE(page.waitForCallback("onSkinChanged").isNull());
    EXPECT_EQ(shop.skeleton->restyled, 1);
}

TEST_F(StoreWebWidget, HearsOfTheAccountStateOnceThePageHasAskedForIt)
{
    server.on("GET /proxy/client/user/v1/all_info_v6*", json(R"({"level": 2})"));
    open();
    page.listen("onUserInfoStateChanged");
    page.call("onScriptReady");
    page.start("getUserAccountInfoState", {{"callback", "unused"}});
    EXPECT_EQ(page.waitForCallback("onUserInfoStateChanged")["result"]["state"], R"({"level": 2})");
}

TEST_F(StoreWebWidget, InjectsGlobalsAsDataAndOnlyIntoTheTarget)
{
    open();
    const QString hostile = "\"; window.ran = true; //\n</script>%1%2\u2028";
    KFabelCommonWebWidget::injectJsObject(server.url("/other"), {{"window.stray", 1}});
    KFabelCommonWebWidget::injectJsObject({}, {{"window.stray", 1}});
    KFabelCommonWebWidget::injectJsObject(
        server.url("/shop"), {{"window.text", hostile}, {"window.map", QVariantMap{{"a", 1}}}});
    EXPECT_EQ(page.evaluate("[window.text, window.map, typeof stray, typeof ran]"),
              QJsonArray({hostile, QJsonObject{{"a", 1}}, "undefined", "undefined"}));
}

TEST_F(StoreWebWidget, StartsADragOnlyBeyondTheDragDistance)
{
    open();
    const QSignalSpy drags(&shop, &KFabelCommonDragableWidget::dragWidget);
    const QPoint grip(50, 50);
    const auto moveTo = [&](int distance) {
        QCursor::setPos(grip + QPoint(distance, 0));
        emit page.view()->winMessage(0, WM_MOUSEMOVE, 0);
    };
    moveTo(0);
    emit shop.api->dragWidget();
    emit page.view()->winMessage(0, WM_LBUTTONUP, 0);
    moveTo(100);
    moveTo(0);
    emit shop.api->dragWidget();
    moveTo(QApplication::startDragDistance());
    EXPECT_EQ(drags.size(), 0);
    moveTo(QApplication::startDragDistance() + 1);
    EXPECT_EQ(drags.size(), 1);
}

TEST_F(StoreWebWidget, AsADialogClosesOnEscapeOrByItsButton)
{
    open();
    QTest::keyClick(shop.skeleton, Qt::Key_Escape);
    EXPECT_FALSE(shop.isVisible());

    shop.show();
    page.call("showWindow");
    page.press(Qt::Key_Escape);
    EXPECT_FALSE(shop.isVisible());

    shop.show();
    auto *button = qobject_cast<KFabelDialogCloseButton *>(shop.childAt(shop.width() - 10, 10));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_FALSE(shop.isVisible());
}

} // namespace

#include "webwidget_test.moc"
