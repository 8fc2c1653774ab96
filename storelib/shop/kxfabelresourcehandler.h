#pragma once

#include <tsulite/script/kxwebviewjsapihandler.h>

/// The script methods that open a split shop, and read and set how it opens. Each takes "appId".
class KxFabelResourceHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

signals:
    void beforeOpenResourceShop();

public slots:
    void openSplitResourceShop(KxWebViewJSContext &context);
    void setOpenSplitResourceShopMode(KxWebViewJSContext &context);
    void getOpenSplitResourceShopMode(KxWebViewJSContext &context);

private:
    /// Answers the error when it is empty.
    static QString requireAppId(KxWebViewJSContext &context);
};
