#pragma once

#include "tests/support/suitetest.h"

#include <tsulite/script/kxcommonjsapi.h>
#include <tsulite/web/kxwebviewcontainer.h>

/// A script object whose method "run" a test writes on the spot.
class ProbeApi : public tsulite::KxCommonJsApi
{
    Q_OBJECT

public:
    using KxCommonJsApi::KxCommonJsApi;

    std::function<void(KxWebViewJSContext &)> onRun;
    QList<KxWebViewJSContext> kept;

signals:
    void notAMethod(KxWebViewJSContext &context);

private slots:
    void run(KxWebViewJSContext &context)
    {
        const auto body = onRun; // It may destroy this object.
        body(context);
    }
    void echo(KxWebViewJSContext &context) { setResult(context, context.arguments()); }
    void keep(KxWebViewJSContext &context) { kept << context; }

    void getUserInfoCookie(KxWebViewJSContext &c) { KxCommonJsApi::getUserInfoCookie(c); }
    void httpGet(KxWebViewJSContext &c) { KxCommonJsApi::httpGet(c); }
    void httpPost(KxWebViewJSContext &c) { KxCommonJsApi::httpPost(c); }
    void openFabelUnifyPayDlg(KxWebViewJSContext &c) { KxCommonJsApi::openFabelUnifyPayDlg(c); }
};

/// A view with a `ProbeApi`. The named services are at `server`; `foreign` differs only in its
/// port.
class WebKitTest : public SuiteTest
{
protected:
    WebKitTest();
    ~WebKitTest() override;

    /// Loads the address from native code, and waits for the page.
    void open(const QString &url);
    /// Lets the page itself go there, and waits for the new one.
    void navigate(const QString &url);
    /// Publishes {"n": number} on a kept context.
    void publish(KxWebViewJSContext context, int number);

    ScriptedServer foreign;
    QPointer<KxWebViewContainer> view;
    QPointer<ProbeApi> api;
    PageDriver page;
};
