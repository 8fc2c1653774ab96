#include "storelib/shop/hostservice.h"
#include "storelib/shop/kxresourceshopcontroller.h"
#include "tests/storelib/storepagetest.h"

#include <vireohost/apps/kvireoprocesshost.h>
#include <vireohost/apps/kvireoservicesclient.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/tabs/kvireotabbar.h>

namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TProtocol;
using Controller = KxResourceShopController;

/// A document application that answers every call with the message that it was told to.
class ScriptedApplication : public KVireoServicesClient::Processor
{
public:
    using Writer = std::function<void(TProtocol &)>;

    explicit ScriptedApplication(Writer writeReply)
        : m_writeReply(std::move(writeReply))
    {
    }

    void process(std::function<void(bool)> done, std::shared_ptr<TProtocol>,
                 std::shared_ptr<TProtocol> out) override
    {
        m_writeReply(*out);
        done(true);
    }

private:
    Writer m_writeReply;
};

class EchoServices : public KVireoServicesClient::Services
{
public:
    void applyFabelResource(std::function<void(const HostServiceResult &)> reply,
                            const std::string &command, const std::string &argument) override
    {
        reply({{command, argument}});
    }
};

using ResourceShop = StorePageTest;

TEST_F(ResourceShop, OpensAsAPopupThroughTheAppRunner)
{
    window();
    openStorePage();
    expectAnswers({
        {"getFabelResourceShopInfo", "{}", R"({"result": true, "shop": true, "taskpane": false})"},
        {"openFabelResourceShop", R"({"type": "taskpane", "entry": "e"})",
         R"({"result": false, "message": "taskpane cannot use"})"},
        {"openFabelResourceShop", "{}", R"({"result": false, "message": "entry cannot be empty"})"},
        {"openFabelResourceShop", R"({"entry": "e", "action": ""})",
         R"({"result": false, "message": ""})"},
        {"openFabelPage", "{}", R"({"result": false, "message": "args empty"})"},
        {"openFabelPage", R"({"appId": "a"})",
         R"({"result": false, "message": "open mode is empty"})"},
        {"openFabelPage", R"({"openmode": "popup", "appId": "a"})",
         R"({"result": false, "message": "entry cannot be empty"})"},
        {"openFabelPage", R"({"openmode": "popup", "appId": "symbolDlg", "entry": "e"})",
         R"({"result": false, "message": "symbolDlg Exec error"})"},
        {"openFabelPage", R"({"openmode": "popup", "appId": "picture_resourceshop", "entry": "e"})",
         R"({"result": false, "message": "runApp failed"})"},
        {"openFabelPage", R"({"openmode": "taskpane", "entry": "e"})",
         R"({"result": true, "message": ""})"},
        // Only these three start anything.
        {"openFabelResourceShop", R"({"entry": "a", "apptype": "tabra", "forcePopupMode": "true"})",
         R"({"result": true, "message": ""})"},
        {"openFabelResourceShop", R"({"entry": "b", "action": "find", "forcePopupMode": "1"})",
         R"({"result": true, "message": ""})"},
        {"fabel.resource.openSplitResourceShop",
         R"({"appId": "i", "entry": "c", "extra": {"x": 1}})",
         R"({"callstatus": "ok", "errormsg": "ok", "result": true})"},
    });

    drainEvents();
    const QList<QJsonObject> started = shellCalls("runApp");
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[0], object(R"({"appId": "fabelresourceshop", "entry": "a",
        "context": {"entry": "a", "action": "home", "appType": "tabra"}})"));
    EXPECT_EQ(started[1]["context"]["forcePopupMode"], "1");
    EXPECT_EQ(started[1]["context"]["appType"], app->applicationName().toLower());
    EXPECT_EQ(started[2], object(R"({"appId": "i", "entry": "c",
        "context": {"appId": "i", "entry": "c", "extra": "{\"x\":1}", "openmode": "popup"}})"));
    EXPECT_EQ(api->hooks.count("beforeOpen"), 3);
    EXPECT_TRUE(shown<QWidget>("fabelresourceshop"));

    removePlugin("kfabelresource");
    expectAnswers({
        {"getFabelResourceShopInfo", "{}",
         R"({"result": false, "shop": false, "taskpane": false})"},
        {"openFabelResourceShop", R"({"entry": "e"})",
         R"({"result": false, "message": "plugin cannot use"})"},
        {"getFabelPageEnabled", "{}", R"({"result": {"code": false, "result": "args empty"}})"},
        {"getFabelPageEnabled", R"({"command": "c"})",
         R"({"result": {"code": false, "result": "{\"openmode\":\"taskpane\",\"ret\":false}"}})"},
    });
}

TEST_F(ResourceShop, TellsWhichPagesAreEnabled)
{
    const struct
    {
        const char *plugin;
        const char *appId;
        bool enabled;
        const char *openMode;
    } cases[] = {{"kfabelresource", "fabelresourceshop", false, "unchanged"},
                 {"kfabelbase", "fabelresourceshop", true, "popup"},
                 {"kfabelbase", "unknown", false, "popup"},
                 {"unknown", "fabelresourceshop", false, "popup"},
                 {"kfabelbase", "", false, "unchanged"}};
    for (const auto &[plugin, appId, enabled, openMode] : cases) {
        QString mode = "unchanged";
        EXPECT_EQ(Controller::isFabelPageEnabled({{"pluginName", plugin}, {"appId", appId}}, mode),
                  enabled)
            << plugin << ' ' << appId;
        EXPECT_EQ(mode, openMode);
    }
}

TEST_F(ResourceShop, OpensAsASplitShopInTheModeThatWasStored)
{
    openStorePage();
    constexpr char kOpen[] = "fabel.resource.openSplitResourceShop";
    constexpr char kSet[] = "fabel.resource.setOpenSplitResourceShopMode";
    constexpr char kGet[] = "fabel.resource.getOpenSplitResourceShopMode";
    constexpr char kShop[] = R"({"appId": "icons", "entry": "é"})";
    constexpr char kYes[] = R"({"callstatus": "ok", "errormsg": "ok", "result": true})";
    constexpr char kNo[] = R"({"callstatus": "ok", "errormsg": "ok", "result": false})";
    constexpr char kNoId[] = R"({"callstatus": "error", "errormsg": "appId can not be empty."})";
    openTab(window(), KVireoPluginWidget::Fabel);
    expectAnswers({
        {kOpen, "{}", kNoId},
        {kGet, "{}", kNoId},
        {kSet, R"({"mode": 1})", kNoId},
        {kSet, kShop, R"({"callstatus": "error", "errormsg": "mode can not be empty."})"},
        {kGet, kShop, R"({"callstatus": "ok", "errormsg": "ok", "result": 0})"},
        {kSet, R"({"appId": "icons", "mode": 2})", kYes},
        {kOpen, kShop, kNo},
        {kOpen, R"({"appId": "icons", "entry": "e", "forcePopup": true})", kYes},
        {kSet, R"({"appId": "icons", "mode": "1"})", kYes},
        {kGet, kShop, R"({"callstatus": "ok", "errormsg": "ok", "result": 1})"},
        {kOpen, kShop, kNo}, // No document is open.
    });

    openTab(window(), KVireoPluginWidget::Tabra);
    expectAnswers({{kOpen, kShop, kYes}});
    openTab(window(), KVireoPluginWidget::Fabel);
    expectAnswers({{kOpen, kShop, kYes}});
    auto *standAlone = new KVireoMainWindow(KVireoMainWindow::StandAloneHeaderbar);
    openTab(standAlone, KVireoPluginWidget::Slidra);
    delete window();
    expectAnswers({{kOpen, kShop, kYes}});

    const QList<QJsonObject> commands = shellCalls("applyFabelResource");
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands[0]["command"], "openFabelResourceTaskpane");
    EXPECT_EQ(parsed(toolOutput("base64", {"-d"}, commands[0]["argument"].toString().toLatin1())),
              parsed(R"({"appId": "icons", "entry": "é", "openmode": "taskpane"})"));
    EXPECT_EQ(commands[1]["widgetType"], KVireoPluginWidget::Tabra);
    EXPECT_EQ(commands[2]["widgetType"], KVireoPluginWidget::Slidra);
    EXPECT_FALSE(logText().contains("recv_applyFabelResource"));

    EXPECT_TRUE(Controller::openShopApp({{"split_fabelresourceshop", true}, {"appId", "icons"}}));
    EXPECT_EQ(Controller::splitShopMode("icons"), Controller::PopupMode);

    Controller::setSplitShopMode("icons", Controller::TaskpaneMode);
    delete app->processHost();
    expectAnswers({{kOpen, kShop, kNo}});
}

TEST_F(ResourceShop, OpensEmbeddedInATabBesideItsCaller)
{
    KVireoPage *caller = openTab(window(), KVireoPluginWidget::Scrivo);
    openTab(window(), KVireoPluginWidget::Tabra);
    const KVireoTabBar *tabs = window()->tabBar();
    const int tabCount = tabs->count();
    const auto open = [](const char *plugin, const char *type, QObject *from) {
        QString error;
        return Controller::openResourceShop({{"openmode", "emedd"},
                                             {"pluginName", plugin},
                                             {"type", type},
                                             {"pageMoveToNext", true}},
                                            error, from);
    };

    EXPECT_TRUE(open("unknown", "pageFabel", caller));
    EXPECT_TRUE(open("kfabelresource", "pageUnknown", caller));
    EXPECT_TRUE(open("kfabelresource", "pageFabel", caller));
    ASSERT_TRUE(waitFor([&] { return tabs->count() > tabCount; }));
    const KVireoTab *next = tabs->tabAt(tabs->indexOf(caller->initialSubPage()->getTab()) + 1);
    EXPECT_EQ(tabs->currentTab(), next);
    EXPECT_EQ(next->subPage()->page()->widgetType(), KVireoPluginWidget::Fabel);
    const QByteArray query =
        "openmode=emedd&pageMoveToNext=true&pluginName=kfabelresource&type=pageFabel";
    EXPECT_EQ(shellCalls("openPage").last()["openParam"], QString("pageFrom=" + query.toHex()));

    EXPECT_TRUE(open("kfabelresource", "pageFabel", std::make_unique<QObject>().get()));
    EXPECT_TRUE(waitFor([&] { return tabs->count() == tabCount + 2; })) << "the caller has gone";
}

TEST_F(ResourceShop, CallsTheHostServiceInProcessAndThroughMessages)
{
    const auto echo = std::make_shared<EchoServices>();
    KVireoServicesClient inProcess(echo);
    auto remote = std::make_unique<KVireoServicesClient>(
        std::make_shared<quelm::kvireo::kvireoservicesAsyncProcessor>(echo));
    std::vector<HostServiceResult> results;
    const auto keep = [&results](const auto &receive) { results.push_back(receive()); };

    callHostService(*remote, keep, "first", "1");
    callHostService(*remote, keep, "second", "2");
    callHostService(inProcess, keep, "direct", "3");
    ASSERT_TRUE(waitFor([&results] { return results.size() == 3; }));
    callHostService(*remote, keep, "dropped", "4");
    remote.reset();
    drainEvents();

    EXPECT_EQ(results, (std::vector<HostServiceResult>{
                           {{"direct", "3"}}, {{"first", "1"}}, {{"second", "2"}}}));
}

TEST_F(ResourceShop, LogsWhatGoesWrongWithTheHostsReply)
{
    using namespace apache::thrift::protocol;
    const auto emptyReply = [](const char *method) {
        return [method](TProtocol &out) {
            out.writeMessageBegin(method, T_REPLY, 0);
            out.writeFieldStop();
        };
    };
    const auto exception = [](TProtocol &out) {
        out.writeMessageBegin("applyFabelResource", T_EXCEPTION, 0);
        TApplicationException("the pane is busy").write(&out);
    };
    const std::pair<ScriptedApplication::Writer, const char *> cases[] = {
        {exception, "the pane is busy"},
        {emptyReply("applyFabelResource"), "applyFabelResource failed: unknown result"},
        {emptyReply("anotherMethod"), "No more data to read."},
        {[](TProtocol &out) { out.writeI64(-1); }, "Bad version identifier"}};
    openTab(window(), KVireoPluginWidget::Scrivo);
    Controller::setSplitShopMode("icons", Controller::TaskpaneMode);

    for (const auto &[writeReply, message] : cases) {
        app->processHost()->attach(KVireoPluginWidget::Scrivo,
                                   std::make_unique<KVireoServicesClient>(
                                       std::make_shared<ScriptedApplication>(writeReply)));
        EXPECT_TRUE(Controller::openSplitShop("icons", {}));
        drainEvents();
        EXPECT_THAT(
            logText().toStdString(),
            testing::HasSubstr("[Error] [KxResourceShopController::recv_applyFabelResource] "
                               + std::string(message)));
    }
}

} // namespace
