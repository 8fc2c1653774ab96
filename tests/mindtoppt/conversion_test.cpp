/*
 * Takes a mind map from its editor tab through the convert dialog to a saved presentation, once
 * for each of the two dialog classes. A test creates the map over the drive's web interface, opens
 * it, waits for the dialog, and then saves to a file that already exists. Results are read from
 * the disk and from the shell calls, so the same expectations hold for both dialogs.
 */
#include "tests/support/addontest.h"

#include "core/services/serviceurls.h"
#include "mindtoppt/kmindconvertpptdlg.h"
#include "mindtoppt/kwebmindconvertpptdlg.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/pendingwork.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/window/kvireocentralarea.h>

#include <QDateTime>
#include <QXmlStreamReader>

namespace {

// Selects the dialog: with the plug-in in place KWebMindConvertPptDlg must appear, and with it
// removed KMindConvertPptDlg.
enum Road { LocalPage, OnlinePage };

/// The texts of each slide.
QList<QStringList> slidesOf(const QString &presentation)
{
    // With -Z1 unzip prints just the entry names, one to a line.
    const QByteArray entries = toolOutput("unzip", {"-Z1", presentation});
    QList<QStringList> slides;
    // Slides are counted from 1 and the first missing number ends the search, so a presentation
    // without slide1.xml gives an empty list.
    for (int number = 1;; ++number) {
        const QString entry = QString("ppt/slides/slide%1.xml").arg(number);
        if (!entries.contains(entry.toUtf8()))
            return slides;
        slides.append(QStringList());
        for (QXmlStreamReader xml(toolOutput("unzip", {"-p", presentation, entry}));
             !xml.atEnd();) {
            // name() leaves out the namespace prefix, so an element written as a:t matches "t".
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
                slides.last() << xml.readElementText();
        }
    }
}

/// From a mind map's tab to a presentation, by either dialog.
class Conversion : public AddOnTest, public testing::WithParamInterface<Road>
{
protected:
    Conversion()
    {
        if (GetParam() == OnlinePage)
            removePlugin("kwebmindconvertppt");
    }

    // Fills in dialog and page, which saveAs() needs. Tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE, since a failing ASSERT in here would otherwise end only this
    // function.
    void waitForDialog()
    {
        ASSERT_TRUE(waitFor([this] {
            if (GetParam() == LocalPage)
                dialog = shown<KWebMindConvertPptDlg>();
            else
                dialog = shown<KMindConvertPptDlg>();
            return !dialog.isNull();
        }));
        page = PageDriver(dialog);
        // As long as the button does not exist the expression compares undefined with false, which
        // is not equal, so the wait goes on.
        ASSERT_TRUE(page.waitUntil("document.getElementById('convert')?.disabled === false"));
    }

    void saveAs(const QString &path)
    {
        // The answer is prepared before the click that brings up the file dialog.
        chooseInFileDialog(path);
        page.click("#convert");
    }

    /// Makes a mind map on the local drive, and opens it.
    void openMindMap(const QString &text, const QVariantMap &pageParams = {})
    {
        useLocalServices();
        const auto post = [this](const QString &path, const QString &body) {
            return object(toolOutput("curl", {"--silent", "--fail", "--noproxy", "*", "--cookie",
                                              accountCookie(), "--data-binary", body,
                                              serviceDomainUrl("drive") + path}));
        };
        // Going through a variant gives the id as text whether the reply holds it as a number or
        // as a string.
        const QString id = post("/api/v3/groups/100/files/new_empty", "name=Launch.skf")["id"]
                               .toVariant()
                               .toString();
        post("/api/v3/editor/sketchery/" + id + "/content",
             JsonHelper::variantMapSerialize(
                 {{"text", text}, {"mtime", QDateTime::currentMSecsSinceEpoch() + 1}}));

        KVireoPage *tab =
            window()->centralArea()->addPage(KVireoPluginWidget::SketcheryMind, {}, pageParams);
        tab->openDocuments({id, "100"}, {}, KVireoPage::NoProxy, nullptr, {}, true);
        editor = PageDriver(tab);
        ASSERT_TRUE(editor.waitUntil("document.getElementById('text')?.disabled === false"));
    }

    QPointer<QWidget> dialog;
    PageDriver page;
    // The file exists beforehand, so "old" tells whether a conversion has replaced it.
    const QString target = writeFile("plan.pptx", "old");
};

TEST_P(Conversion, GivesEachMainBranchASlide)
{
    // The root makes the first slide, and each branch indented by two spaces makes another, with
    // deeper lines as its texts. The characters &, <, > and * must come through unchanged.
    openMindMap("Launch plan\n  Research\n    Talk to users\n  R&D <2027>\n    Größe *prüfen*\n");
    editor.click("#convert");
    ASSERT_NO_FATAL_FAILURE(waitForDialog());
    saveAs(target);
    ASSERT_TRUE(waitFor([this] { return !dialog; }));

    EXPECT_EQ(slidesOf(target), QList<QStringList>({{"Launch plan"},
                                                    {"Research", "Talk to users"},
                                                    {"R&D <2027>", "Größe *prüfen*"}}));
    // No temporary file may remain next to the presentation.
    EXPECT_EQ(filesBeside(target), QStringList{"plan.pptx"});
    ASSERT_EQ(shellCalls("notifyOpenFiles").size(), 1);
    EXPECT_EQ(shellCalls("notifyOpenFiles")[0]["files"], QJsonArray{target});
}

TEST_P(Conversion, StartsByItselfWhenThePageIsOpenedForIt)
{
    // The action parameter alone has to bring up the dialog, so nothing is clicked here.
    openMindMap("Plan\n  Only branch\n", {{"action", "openConvertPPT"}, {"source", "recent"}});
    ASSERT_NO_FATAL_FAILURE(waitForDialog());
    EXPECT_EQ(page.evaluate("document.querySelector('#slides :last-child').textContent"),
              "Only branch");
    if (GetParam() == LocalPage) {
        EXPECT_EQ(page.evaluate("__SKETCHERY__.open_position"), "recent");
    }
}

TEST_P(Conversion, EndsQuietlyWhenItsTabClosesInTheMiddleOfTheDownload)
{
    Gate gate;
    // The body is 2 + 1998 = 2000 bytes and is held at 1000, so the tab closes with the download
    // half done.
    server.on("GET /deck.pptx", heldBy(gate, bytes("PK" + QByteArray(1998, 'p')), 1000));
    openMindMap("Plan\n  Only branch\n");
    editor.click("#convert");
    ASSERT_NO_FATAL_FAILURE(waitForDialog());
    // Points the page at the held reply before saving, in place of the address the conversion
    // gave.
    page.evaluate("presentation.url = '" + server.url("/deck.pptx") + "'");
    saveAs(target);
    ASSERT_TRUE(waitFor([this] { return !server.requests("GET /deck.pptx").isEmpty(); }));

    EXPECT_TRUE(window()->centralArea()->currentPage()->initialSubPage()->close());
    ASSERT_TRUE(waitFor([this] { return !dialog; }));
    gate.open();
    // Waits until the download task is gone, so that a late write to the target would already have
    // happened when the file is read.
    EXPECT_TRUE(waitFor([] { return !tsulite::pendingWork()->findChild<KDownloadTask *>(); }));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(filesBeside(target), QStringList{"plan.pptx"});
    EXPECT_TRUE(shellCalls("notifyOpenFiles").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, Conversion, testing::Values(LocalPage, OnlinePage),
                         [](const auto &road) {
                             // Names the runs after the dialog instead of numbering them.
                             return road.param == LocalPage ? "LocalPage" : "OnlinePage";
                         });

} // namespace
