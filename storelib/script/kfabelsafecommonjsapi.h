#pragma once

#include <tsulite/script/kxcommonjsapi.h>

#include <QPointer>

class KFabelCommonJsApi;

/// The script object of store pages that are not trusted with the full one. It checks each address
/// that a page hands in, and a restriction level closes its account methods.
class KFabelSafeCommonJSAPI : public tsulite::KxCommonJsApi
{
    Q_OBJECT

public:
    /// `fullApi` takes the page's handler for pushed events. It is not owned, and may be null.
    KFabelSafeCommonJSAPI(KxWebViewJsApiRunner *runner, KFabelCommonJsApi *fullApi);

signals:
    void webPageInitialed();

protected slots:
    void checkNetworkUrl(KxWebViewJSContext &context);
    void checkUserLogin(KxWebViewJSContext &context);
    void getUserInfoCookie(KxWebViewJSContext &context);
    void httpGet(KxWebViewJSContext &context);
    void httpPost(KxWebViewJSContext &context);
    void httpDelete(KxWebViewJSContext &context);
    void navigateOnNewWidget(KxWebViewJSContext &context);
    void nuboOpenVipAutoLoginUrl(KxWebViewJSContext &context);
    void openFabelUnifyPayDlg(KxWebViewJSContext &context);
    void getUserLoginInfo(KxWebViewJSContext &context);
    void navigateOnNewCefWidget(KxWebViewJSContext &context);
    void registPushUIEventHandler(KxWebViewJSContext &context);
    void webLoadFinish(KxWebViewJSContext &context);

private:
    /// Answers the refusal when it is false.
    bool allowAccountCall(KxWebViewJSContext &context) const;

    QPointer<KFabelCommonJsApi> m_fullApi;
};
