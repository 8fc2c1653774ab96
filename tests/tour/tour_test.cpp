// The real shell, the built library and the local services, used with mouse and keyboard.
// KVIREO_TOUR_RESULTS names a folder that keeps the screenshots, the export and the presentation.

#include "tests/support/suitetest.h"

#include <tsulite/cefview/kcefviewwidget.h>
#include <tsulite/lite/klitecontentdlg.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <vireo/kvireoshell.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>
#include <zeb/profile.h>

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Two spaces of indent make a level. `typeAndRename` waits for the last word, `convert` looks for
// "Mountain pass" in the slides and `reopen` compares the whole text, so a change here affects all
// three.
constexpr char kOutline[] = "Summer trip\n  Route\n    Coast road\n    Mountain pass\n"
                            "  Luggage\n    Tent\n    Maps\n  Budget\n    Fuel";

// The steps share one window and depend on their order: `createMindMap` sets both page drivers,
// and later steps rely on these and on the tab that is current when the step before ends.
class Tour : public SuiteTest
{
protected:
    void start()
    {
        // Drops the addresses of the scripted server that the fixture has written, before the
        // shell starts.
        QFile::remove(zeb::profile::path("domains.ini"));
        m_shell.emplace(*app);
        QString error;
        ASSERT_TRUE(m_shell->start({}, &error)) << qPrintable(error);
        m_window = app->currentMainWindow();
        ASSERT_TRUE(waitFor([] { return shown<KxWebViewContainer>(); }));
    }

    void createMindMap()
    {
        click(m_window->findChild<QWidget *>("mindMapsButton"));
        ASSERT_TRUE(waitFor([] {
            return shown<KxWebViewContainer>()
                   && shown<KxWebViewContainer>()->url().path().endsWith("mind");
        }));
        m_list = PageDriver(shown<KxWebViewContainer>());
        ASSERT_TRUE(m_list.waitUntil("document.querySelector('.card')"));
        photograph("list");

        m_list.click("#create");
        waitForEditor();
    }

    void typeAndRename()
    {
        m_editor.click("#text");
        m_editor.press(Qt::Key_A, Qt::ControlModifier);
        m_editor.type(kOutline);
        // Waits for the last typed word and for the page's `drawing` flag to fall, so that the
        // next steps begin on a settled page.
        ASSERT_TRUE(m_editor.waitUntil("$('text').value.endsWith('Fuel') && !drawing"));

        m_editor.click("#name");
        m_editor.press(Qt::Key_A, Qt::ControlModifier);
        // The ampersand has to survive both in the title and in the file name that `exportPicture`
        // looks for.
        m_editor.type("Trip & more\n");
        ASSERT_TRUE(waitFor(
            [this] { return currentPage()->initialSubPage()->windowTitle() == "Trip & more"; }));
        photograph("editor");
    }

    void exportPicture()
    {
        // Set up before the click, because the modal dialog will keep the test's own code waiting.
        chooseInFileDialog(m_results);
        m_editor.click("#choose-folder");
        ASSERT_TRUE(m_editor.waitUntil("$('folder').textContent.endsWith('" + m_results + "')"));
        m_editor.click("#export");
        ASSERT_TRUE(m_editor.waitUntil("exportedFile"));
        // An image that fails to load is null and has a width of 0, so this also catches a missing
        // file.
        EXPECT_GT(QImage(m_results + "/Trip & more.png").width(), 400);
    }

    void convert()
    {
        // Remembered for two checks: the presentation must open as a different page, and closing
        // it must lead back to this one.
        KVireoPage *diagram = currentPage();
        m_editor.click("#convert");
        ASSERT_TRUE(waitFor([] { return shown<KCefViewWidget>(); }));
        PageDriver dialog(shown<KCefViewWidget>());
        ASSERT_TRUE(dialog.waitUntil("document.querySelectorAll('li').length === 4"));
        photograph("conversion");

        const QString deck = m_results + "/Trip.pptx";
        chooseInFileDialog(deck);
        dialog.click("#convert");
        ASSERT_TRUE(waitFor([&] { return !shown<KCefViewWidget>() && currentPage() != diagram; }));
        EXPECT_EQ(currentPage()->widgetType(), KVireoPluginWidget::Slidra);
        // `unzip -p` prints the slide's XML, so the deck is checked by a tool that had no part in
        // writing it.
        EXPECT_TRUE(
            toolOutput("unzip", {"-p", deck, "ppt/slides/slide2.xml"}).contains("Mountain pass"));
        photograph("presentation");
        closeCurrentTab();
        ASSERT_TRUE(waitFor([&] { return currentPage() == diagram; }));
    }

    void closeThroughTheSaveDialog()
    {
        whenShown<KLiteContentDlg>([this](KLiteContentDlg &dialog) {
            auto *name = dialog.findChild<QLineEdit *>();
            // Without the selection, the typed name would be added to the text that the field
            // already holds.
            name->selectAll();
            QTest::keyClicks(name, "Summer trip");
            photograph("save-dialog");
            // Comes last, as this key can end the dialog, and the picture needs it open.
            QTest::keyClick(name, Qt::Key_Return);
        });
        closeCurrentTab();
        ASSERT_TRUE(
            waitFor([this] { return currentPage()->widgetType() == KVireoPluginWidget::NewDocs; }));

        // `naturalWidth` is 0 until the image has loaded, and `?.` covers a card without an image,
        // so this waits for a thumbnail that can be seen.
        ASSERT_TRUE(m_list.waitUntil("document.querySelector('.card img')?.naturalWidth"));
        EXPECT_EQ(m_list.evaluate("document.querySelector('.card .name').textContent"),
                  "Summer trip");
        photograph("thumbnail");
    }

    void reopen()
    {
        m_list.click(".card .preview");
        waitForEditor();
        // Equality covers the indentation too, and with it the levels of the tree after saving and
        // loading.
        EXPECT_EQ(m_editor.evaluate("$('text').value"), kOutline);
    }

    void quit()
    {
        // Read while the editor's page still exists; the search through the logs at the end needs
        // it.
        const std::string session =
            m_editor.evaluate("__SKETCHERY__.encrypted_session").toString().toStdString();
        ASSERT_TRUE(m_window->close());
        // Destroyed here rather than with the fixture, so that the checks below see the state
        // after the shell is gone.
        m_shell.reset();
        // This file lists what is mapped into the process, so the plugin's library must have been
        // unloaded by now.
        EXPECT_FALSE(readFile("/proc/self/maps").contains("libkvireosketchery"));
        EXPECT_EQ(monitorRecords(), QList<QJsonObject>());
        for (const QFileInfo &log : QDir(zeb::profile::path("logs")).entryInfoList(QDir::Files))
            EXPECT_FALSE(readFile(log.filePath()).contains(session.c_str()))
                << qPrintable(log.fileName());
    }

private:
    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    KVireoPage *currentPage() const { return m_window->centralArea()->currentPage(); }

    void waitForEditor()
    {
        ASSERT_TRUE(waitFor(
            [this] { return currentPage()->widgetType() == KVireoPluginWidget::SketcheryMind; }));
        m_editor = PageDriver(currentPage());
        // Waits for the field to be enabled, not just present, because the steps type into it at
        // once.
        ASSERT_TRUE(m_editor.waitUntil("document.querySelector('#text:enabled')"));
    }

    void closeCurrentTab()
    {
        const auto *bar = m_window->findChild<QTabBar *>("tabBar");
        // Clicks the button on the tab as a user would, so that any question on closing appears as
        // well.
        click(bar->tabButton(bar->currentIndex(), QTabBar::RightSide));
    }

    /// The window with its dialogs, in each skin.
    void photograph(const QString &name)
    {
        QDir(m_results).mkpath("screenshots");
        ++m_pictures;
        // Each pass ends with a click on the skin button, so the file names hold if the light skin
        // is on at first, and the second click brings it back for the next call.
        for (const char *skin : {"light", "dark"}) {
            for (KxWebViewContainer *view : KxWebViewContainer::all()) {
                if (view->isVisible())
                    PageDriver(view).waitUntilDrawn();
            }
            drainEvents();
            QPixmap picture = m_window->grab();
            for (QWidget *dialog : QApplication::topLevelWidgets()) {
                // `grab` renders only the window and its children, so other top-level widgets are
                // painted in at their offset: a dialog at (300, 200) over a window at (100, 50)
                // lands at (200, 150).
                if (dialog->isVisible() && dialog != m_window)
                    QPainter(&picture).drawPixmap(dialog->geometry().topLeft()
                                                      - m_window->geometry().topLeft(),
                                                  dialog->grab());
            }
            // The counter keeps the files in the order of the tour: the second call gives
            // "2-editor-light.png" and "2-editor-dark.png".
            EXPECT_TRUE(picture.save(QString("%1/screenshots/%2-%3-%4.png")
                                         .arg(m_results, QString::number(m_pictures), name, skin)));
            m_window->findChild<QAbstractButton *>("skinButton")->click();
        }
    }

    // The base class is constructed before this initializer runs, so `scratchPath` already has its
    // folder.
    QString m_results = qEnvironmentVariable("KVIREO_TOUR_RESULTS", scratchPath());
    // Optional, so that `start` can create the shell and `quit` can destroy it within the test.
    // After an early failure it still goes before the application, which belongs to the base
    // class.
    std::optional<KVireoShell> m_shell;
    QPointer<KVireoMainWindow> m_window;
    PageDriver m_list;
    PageDriver m_editor;
    int m_pictures = 0;
};

TEST_F(Tour, FromANewMindMapToItsPresentationAndBack)
{
    // A fatal assertion leaves only the step that it is in; the macro ends the test as well, so
    // that no later step runs on a half-finished state.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(createMindMap());
    ASSERT_NO_FATAL_FAILURE(typeAndRename());
    ASSERT_NO_FATAL_FAILURE(exportPicture());
    ASSERT_NO_FATAL_FAILURE(convert());
    ASSERT_NO_FATAL_FAILURE(closeThroughTheSaveDialog());
    ASSERT_NO_FATAL_FAILURE(reopen());
    quit();
}

} // namespace
