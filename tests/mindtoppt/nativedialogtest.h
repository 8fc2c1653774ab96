/*
 * Creates the native dialog with a fixed session and ids, records the files it asks to open and
 * ties a page driver to it. show does not wait for the page, while open also waits for the served
 * address.
 */
#pragma once

#include "mindtoppt/kmindconvertpptdlg.h"
#include "tests/support/addontest.h"

/// The native conversion dialog, on an empty page that the test speaks for.
class NativeDialogTest : public AddOnTest
{
protected:
    NativeDialogTest() { server.on("GET /mindline-to-ppt/v1/", html()); }

    void show(const QString &diagramName = "Map")
    {
        dialog = new KMindConvertPptDlg(window(), "the-session", "7", "5", "3", diagramName);
        QObject::connect(dialog, &KMindConvertPptDlg::sigOpenOfficeFile,
                         [this](const QString &path) { opened << path; });
        dialog->loadConvertPage();
        dialog->show();
        page = PageDriver(dialog);
    }

    void open(const QString &diagramName = "Map")
    {
        show(diagramName);
        ASSERT_TRUE(page.waitForPage("/mindline-to-ppt/v1/"));
    }

    [[nodiscard]] bool waitUntilClosed()
    {
        return waitFor([this] { return !dialog; });
    }

    // Turns null when the dialog is deleted, which is how waitUntilClosed notices it.
    QPointer<KMindConvertPptDlg> dialog;
    PageDriver page;
    QStringList opened;
};
