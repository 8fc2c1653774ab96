/*
 * Opens the store page in a browser tab and, once it has loaded, sets a handler on its script
 * object, so that derived tests can call its methods through the page or directly.
 */
#pragma once

#include "storelib/plugins/kfabeljsutilhandler.h"
#include "tests/support/suitetest.h"

#include <tsulite/script/kxwebviewasynjsobject.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

/// A browser tab of the shell whose script object serves "fabel.util".
class UtilHandlerTest : public SuiteTest
{
protected:
    void SetUp() override
    {
        server.on("GET /store", html());
        host = openBrowserTab();
        page = PageDriver(host);
        ASSERT_TRUE(page.waitForPage("/store"));
        script = page.view()->jsObject();
        ASSERT_TRUE(script);
        handler = new KFabelJsUtilHandler(script, script);
        script->setHandler("fabel.util", handler);
    }

    KVireoPage *openBrowserTab()
    {
        return window()->centralArea()->addBrowserPage(
            server.url("/store"), true, KVireoPluginWidget::Browser, nullptr, {}, {});
    }

    QJsonValue call(const QString &method, const QJsonObject &args)
    {
        return page.call("fabel.util." + method, args);
    }

    // Becomes null when the tab is deleted, which a test can wait for. The plain pointers below
    // don't, so they must not be used after their object is deleted.
    QPointer<KVireoPage> host;
    PageDriver page;
    KxWebViewAsynJSObject *script = nullptr;
    KFabelJsUtilHandler *handler = nullptr;
};
