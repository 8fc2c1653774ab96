// The built library itself, loaded as the shell loads it.

#include "tests/support/suitetest.h"

#include <tsulite/app/kloginservice.h>
#include <tsulite/lite/kdrawhelper.h>
#include <vireo/kvireoaddon.h>
#include <vireohost/pages/kvireopluginwidgetfactory.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>
#include <zeb/dirs.h>
#include <zeb/translators.h>

#include <QDir>

#include <dlfcn.h>

using testing::ElementsAre;

namespace {

// Loads and unloads the library by hand, so that a test can look at the process before, during and
// after. Closing pages is part of unload, because code they run lies in the library and would be
// gone under them.
class Module : public SuiteTest
{
protected:
    void load()
    {
        // RTLD_NOW resolves the functions at once, so a missing symbol fails here with a message
        // and not at its first use.
        m_handle = dlopen(qPrintable(path), RTLD_NOW);
        ASSERT_TRUE(m_handle) << dlerror();
    }

    void unload()
    {
        app->closeAllPages();
        // A zero result does not prove that the library has left memory; isMapped answers that
        // from the process's own map.
        ASSERT_EQ(dlclose(m_handle), 0);
    }

    static bool isMapped() { return readFile("/proc/self/maps").contains("libkvireosketchery"); }

    /// The types of those calls, since the last time that they were asked for.
    std::vector<int> newTypes(const QString &call)
    {
        std::vector<int> types;
        // Skips the calls already reported. After five of them in the first round m_seen is 5, and
        // the next round starts at index 5.
        for (const QJsonObject &args : shellCalls(call).mid(m_seen[call]))
            types.push_back(args["type"].toInt());
        m_seen[call] += int(types.size());
        return types;
    }

    QString path = zeb::dirs::frameworks("addons/kvireosketchery/libkvireosketchery.so");

private:
    void *m_handle = nullptr;
    QMap<QString, int> m_seen;
};

TEST_F(Module, ExportsNothing)
{
    EXPECT_EQ(toolOutput("nm", {"--dynamic", "--defined-only", path}), "");
}

TEST_F(Module, ComesAndGoesInOrderAndLeavesNothingBehind)
{
    // More than one round, because something left behind by an unload may show only at the next
    // load.
    for (int round = 0; round < 3; ++round) {
        load();
        EXPECT_TRUE(isMapped());
        EXPECT_THAT(newTypes("registerPagePlugin"), ElementsAre(30, 21, 27, 28, 29));
        EXPECT_EQ(QDir(":/config").entryList(), QStringList{"config.ini"});
        EXPECT_FALSE(KDrawHelper::loadIcon("mindmap_icon").pixmap(16).isNull());
        // translate gives back the source text when it finds no translation, so a difference
        // proves that the translator is installed.
        EXPECT_NE(QCoreApplication::translate("KRenameDlg", "file has be saved"),
                  "file has be saved");

        unload();
        EXPECT_FALSE(isMapped());
        EXPECT_THAT(newTypes("unregisterPagePlugin"), ElementsAre(29, 28, 27, 21, 30));
        EXPECT_FALSE(QFile::exists(":/config/config.ini"));
        EXPECT_FALSE(QFile::exists(":/kvireosketchery/icon/mindmap_icon.svg"));
        EXPECT_EQ(app->translator()->tranlator("en_US"), nullptr);
    }
}

/// What of the module is there at each step of its start-up and teardown that the shell can see: a
/// change of the page factory, or of the installed translations.
class Steps : public QObject
{
public:
    Steps()
    {
        const KVireoPluginWidgetFactoryEvents *factory = KVireoPluginWidgetFactory::events();
        connect(factory, &KVireoPluginWidgetFactoryEvents::pagePluginRegistered, this,
                [this](const auto *item) { note(QString("register %1").arg(item->type())); });
        connect(factory, &KVireoPluginWidgetFactoryEvents::pagePluginUnregistered, this,
                [this](const auto *item) { note(QString("unregister %1").arg(item->type())); });
        // Qt sends the application a LanguageChange event when a translator is installed or
        // removed; the filter turns it into a step.
        qApp->installEventFilter(this);
    }

    // The state is read at the moment of the step, not at the end, so the list shows what came
    // before what.
    void note(const QString &step) { taken << step + ": " + present().join(", "); }

    QStringList taken;

private:
    static QStringList present()
    {
        QStringList parts;
        if (watchesLogins())
            parts << "drive client";
        if (QCoreApplication::translate("KRenameDlg", "file has be saved") != "file has be saved")
            parts << "translation";
        if (QFile::exists(":/kvireosketchery/icon/mindmap_icon.svg"))
            parts << "icons";
        if (QFile::exists(":/config/config.ini"))
            parts << "whitelist";
        return parts;
    }

    /// Nothing but the drive client watches them while no page is open.
    static bool watchesLogins()
    {
        // QObject::receivers is protected. Named through a derived class it yields a pointer to
        // the QObject member, which can then be called on an object of another type.
        struct Peek : QObject
        {
            static int receiversOf(const QObject &object, const char *signal)
            {
                return (object.*&Peek::receivers)(signal);
            }
        };
        return Peek::receiversOf(*KCoreApplication::instance()->loginService(),
                                 SIGNAL(userInfoChange(int)))
               > 0;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            note("translations changed");
        return false;
    }
};

TEST_F(Module, StartsAndEndsInTheOrderOfItsSteps)
{
    // Must exist before the load, or the first steps would be missed.
    Steps steps;
    auto addOn = std::make_unique<KVireoAddOn>();
    QString error;
    ASSERT_TRUE(addOn->load("kvireosketchery", &error)) << qPrintable(error);
    steps.note("loaded");
    // Icons have to be there before the first page registers, and the whitelist is added after the
    // last.
    EXPECT_THAT(steps.taken, ElementsAre("translations changed: drive client, translation",
                                         "register 30: drive client, translation, icons",
                                         "register 21: drive client, translation, icons",
                                         "register 27: drive client, translation, icons",
                                         "register 28: drive client, translation, icons",
                                         "register 29: drive client, translation, icons",
                                         "loaded: drive client, translation, icons, whitelist"));

    steps.taken.clear();
    app->closeAllPages();
    addOn.reset();
    steps.note("unloaded");
    EXPECT_FALSE(isMapped());
    // The whitelist is gone before the first page is, and the translation goes while the icons and
    // the drive client are still there.
    EXPECT_THAT(steps.taken,
                ElementsAre("unregister 29: drive client, translation, icons",
                            "unregister 28: drive client, translation, icons",
                            "unregister 27: drive client, translation, icons",
                            "unregister 21: drive client, translation, icons",
                            "unregister 30: drive client, translation, icons",
                            "translations changed: drive client, icons", "unloaded: "));
}

TEST_F(Module, UnloadsAfterUseWithRequestsInFlight)
{
    Gate gate;
    server.on("GET /editor", html());
    server.on("GET /diagrams/*", html());
    server.on("GET /api/*", heldBy(gate, json("{}")));
    // The editor's address is answered at once so that the page can open; the other API replies
    // stay held.
    server.on("GET /api/v3/editor/sketchery/7",
              json(R"({"result": "ok", "url": ")" + server.url("/editor").toUtf8() + "\"}"));

    for (int round = 1; round <= 3; ++round) {
        load();
        ASSERT_TRUE(window()->openAddress("plugin://pageSketchery_Mind?7&5"));
        PageDriver editor(window()->centralArea()->currentPage());
        ASSERT_TRUE(editor.waitForPage("/editor"));
        EXPECT_EQ(editor.call("querySupportInterface").toObject().size(), 10);
        editor.start("sketcheryCheckLogined");
        editor.start("getFiles");
        // The count grows by one per round, so the wait ends when this round's request has reached
        // the server and the unload follows it.
        ASSERT_TRUE(waitFor([&] { return server.requests("GET */account").size() == round; }));

        unload();
        EXPECT_FALSE(isMapped());
        drainEvents();
    }
    // Replies that come now must find nothing of the module.
    gate.open();
    drainEvents();
    // A skin change after the unload would call into missing code if the module had left a
    // connection behind.
    app->vireoSkin()->setDarkSkin(true);
}

TEST_F(Module, StartsWithoutTranslatorAndSkin)
{
    delete app->translator();
    delete app->vireoSkin();
    load();
    EXPECT_TRUE(QFile::exists(":/kvireosketchery/icon/mindmap_icon.svg"));

    const auto *item = KVireoPluginWidgetFactory::item(KVireoPluginWidget::SketcheryMind);
    ASSERT_TRUE(item);
    for (const char *name : {"fileTypeChanged", "getInfo", "deleteLater"})
        EXPECT_TRUE(item->hasMethod(name)) << name;
    // Names match exactly: the case counts, and neither a piece of a signature nor an empty name
    // is found.
    for (const char *name : {"GetInfo", "getInfo(", ""})
        EXPECT_FALSE(item->hasMethod(name)) << name;
    unload();
}

TEST_F(Module, AddsTheThemePackageBesideItsOwnFile)
{
    // Works on a copy, so that the added package does not end up beside the built library.
    toolOutput("cp", {"-r", QFileInfo(path).absolutePath() + "/mui", path, scratchPath()});
    writeFile("mui/en_US/theme/kvireosketchery.skpk", "[Sample]\nmargin=17\n");
    path = scratchPath("libkvireosketchery.so");

    load();
    // The fallback is 0, so a 17 has to come from the added package.
    EXPECT_EQ(KDrawHelper::getHintFromTheme("Sample", "margin", 0), 17);
    unload();
}

} // namespace
