#pragma once

#include "core/addon.h"
#include "core/pages/kvireosketcherypage.h"
#include "tests/support/suitetest.h"

#include <vireohost/window/kvireomainwindow.h>

/// The platform with the add-on's own objects started in it, for programs built WITH_ADDON.
class AddOnTest : public SuiteTest
{
protected:
    ~AddOnTest() override { app->closeAllPages(); }

    /// Lets `server` answer what opening any diagram asks for, with an empty page as the editor.
    void serveEmptyEditor()
    {
        server.on("GET /editor", html());
        server.on("GET /diagrams/*", html());
        server.on("GET /api/v3/editor/sketchery/*",
                  [editor = server.url("/editor")](const HttpRequest &request) {
                      const QString url = editor + "?file_id=" + request.path.section('/', -1)
                                          + "&group_id=5&user_id=1001";
                      return json(R"({"result": "ok", "url": ")" + url.toUtf8() + R"("})");
                  });
        server.on("GET /api/v3/editor/sketchery/account",
                  json(R"({"accountid": "a1", "encrypted_session": "the-session"})"));
    }

    /// Opens a diagram as a desktop shortcut does, and waits until `editor` can drive its page.
    KVireoSketcheryPage *openDiagram(const QString &address = "plugin://pageSketchery_Mind?7&5")
    {
        EXPECT_TRUE(window()->openAddress(address));
        auto *page = window()->findChildren<KVireoSketcheryPage *>().constLast();
        editor = PageDriver(page);
        EXPECT_TRUE(editor.waitForPage("file_id="));
        return page;
    }

    PageDriver editor;

private:
    AddOn m_addOn;
};
