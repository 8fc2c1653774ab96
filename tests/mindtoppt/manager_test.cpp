/*
 * Drives the converter manager through its calls and slots and checks which window, toast or log
 * line results. The fixture serves an empty editor and an empty service page, so the dialogs can
 * be reached without real content. The AI entry may arrive some time after it is asked for, so
 * tests load it or wait for it before judging what depends on it.
 */
#include "tests/support/addontest.h"

#include "mindtoppt/kmindconvertpptdlg.h"
#include "mindtoppt/kmindconvertpptmgr.h"
#include "mindtoppt/kwebmindconvertpptdlg.h"

#include <tsulite/app/kpluginmanager.h>
#include <tsulite/lite/klitetoastwidget.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QSharedMemory>

namespace {

class ConverterManager : public AddOnTest
{
protected:
    ConverterManager()
    {
        serveEmptyEditor();
        server.on("GET /mindline-to-ppt/v1/", html());
    }

    void loadAiEntry()
    {
        manager->aiEntryObject();
        ASSERT_TRUE(waitFor([this] { return manager->aiEntryObject() != nullptr; }));
    }

    void answer(const char *slot, const QString &key, bool ok, bool yes)
    {
        // The slot is looked up by name and argument types at run time. invokeMethod returns false
        // when nothing matches, so a renamed slot fails here.
        ASSERT_TRUE(QMetaObject::invokeMethod(manager, slot, Q_ARG(QString, key), Q_ARG(bool, ok),
                                              Q_ARG(bool, yes)));
    }

    KMindConvertPptMgr *const manager = KMindConvertPptMgr::instance();
};

TEST_F(ConverterManager, RunsAWaitingRequestWhenTheAiEntryRegistersIfItsGuardLives)
{
    QStringList ran;
    QObject living;
    auto dying = std::make_unique<QObject>();
    manager->runWhenAiEntryReady(&living, [&] { ran << "living"; });
    manager->runWhenAiEntryReady(dying.get(), [&] { ran << "dying"; });
    dying.reset();
    app->getPluginMgr()->registerPluginInstanceObject("another", new QObject);
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !ran.isEmpty(); }));

    // A null guard counts as a dead one, so this is dropped although the entry is ready. The next
    // request runs within the call itself, as no wait precedes the check.
    manager->runWhenAiEntryReady(nullptr, [&] { ran << "unguarded"; });
    manager->runWhenAiEntryReady(&living, [&] { ran << "at once"; });
    EXPECT_EQ(ran, QStringList({"living", "at once"}));
}

TEST_F(ConverterManager, SaysWhyTheLocalPageCannotBeUsed)
{
    // The check must run before the log is read, because the reason is looked for at the log's
    // very end.
    const auto isRefusedWith = [this](const char *reason) {
        return !manager->canOpenWebMind2PptDlg() && logText().trimmed().endsWith(reason);
    };
    EXPECT_TRUE(isRefusedWith("!aidenEntryLite"));
    loadAiEntry();
    EXPECT_TRUE(manager->canOpenWebMind2PptDlg());

    // From here the causes pile up, which shows their order: the missing plugin outranks the
    // missing entry, and that outranks the hidden one.
    setProfileValue("config.ini", "features/quelmoffice_mind2pptAIEntry_visible", false);
    EXPECT_TRUE(isRefusedWith("!bVisible"));
    delete app->getPluginMgr();
    EXPECT_TRUE(isRefusedWith("!aidenEntryLite"));
    removePlugin("kwebmindconvertppt");
    EXPECT_TRUE(isRefusedWith("!kpluginconfig::isPluginConfiged(g_webMindConvertPpt)"));
}

TEST_F(ConverterManager, HoldsBackOnlyTheLocalPageWhileTheAiBoxIsBusy)
{
    openDiagram();
    // Qt derives the segment from a file in the temporary folder. Other tests must not see it.
    qputenv("TMPDIR", scratchPath().toUtf8());
    EXPECT_FALSE(manager->isAigcBoxRunning());
    QSharedMemory memory("SlidraAigcBox");
    ASSERT_TRUE(memory.create(1));
    // Just the value 1 means busy; 2 shows that a nonzero byte is not enough. The 1 comes last so
    // that the box stays busy for the rest of the test.
    for (const char flag : {0, 2, 1}) {
        *static_cast<char *>(memory.data()) = flag;
        EXPECT_EQ(manager->isAigcBoxRunning(), flag == 1);
    }

    editor.call("openConvertToPptDlg");
    ASSERT_TRUE(waitFor([] { return shown<KLiteToastWidget>() != nullptr; }));
    const auto *toast = shown<KLiteToastWidget>();
    manager->showToast("A second tip", window(), Qt::AlignTop);
    EXPECT_TRUE(toast->text().startsWith("Slidra"));
    EXPECT_EQ(shown<KWebMindConvertPptDlg>(), nullptr);

    // Without the local page's plugin the same call opens the native dialog, though the flag is
    // still 1.
    removePlugin("kwebmindconvertppt");
    editor.call("openConvertToPptDlg");
    EXPECT_NE(shown<KMindConvertPptDlg>(), nullptr);
}

TEST_F(ConverterManager, ShowsTheTermsToAUserWhoIsNotCertified)
{
    loadAiEntry();
    // Both answers say no, but one has a foreign key and the other reports a failed query, so
    // neither may bring up the terms.
    answer("onQueryIsAcceptedProtocol", "stale", true, false);
    answer("onQueryIsAcceptedProtocol", {}, false, false);
    EXPECT_TRUE(shellCalls("showProtocolWidget").isEmpty());

    setProfileValue("account.ini", "account/loggedin", false);
    answer("onQueryIsAcceptedProtocol", {}, true, true);
    ASSERT_TRUE(waitFor([] { return shown<QMessageBox>() != nullptr; }));
    EXPECT_EQ(shellCalls("showProtocolWidget").value(0)["scene"], "mind2ppt");
    shown<QMessageBox>()->button(QMessageBox::Yes)->click();
    drainEvents();
}

} // namespace
