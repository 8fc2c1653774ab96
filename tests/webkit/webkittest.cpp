/*
 * Builds the fixture for the web view tests: a visible view with its script object, and two
 * servers that answer any path starting with /page.
 */
#include "tests/webkit/webkittest.h"

WebKitTest::WebKitTest()
    : view(new KxWebViewContainer(nullptr))
    , api(new ProbeApi(view))
    , page(view)
{
    server.on("GET /page*", html());
    foreign.on("GET /page*", html());
    view->setJsObject(api);
    view->resize(400, 300);
    view->show();
}

WebKitTest::~WebKitTest()
{
    // The pointer is null if a test has already destroyed the view, and the delete then does
    // nothing.
    delete view;
}

void WebKitTest::open(const QString &url)
{
    view->load(url);
    ASSERT_TRUE(page.waitForPage(url));
}

// Unlike open, the page itself starts this load, so native code has not named the address.
void WebKitTest::navigate(const QString &url)
{
    page.evaluate("location.href = '" + url + "'");
    ASSERT_TRUE(page.waitForPage(url));
}

void WebKitTest::publish(KxWebViewJSContext context, int number)
{
    context.result()["n"] = number;
    api->publishResult(context);
}
