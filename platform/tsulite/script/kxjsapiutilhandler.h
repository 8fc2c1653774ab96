#pragma once

#include "tsulite/script/kxwebviewjsapihandler.h"

/// Small services for the suite's own pages. Each answer has a "callstatus".
class KxJSApiUtilHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

public slots:
    /// Takes {"path"} and answers "exist".
    virtual void isFileExist(KxWebViewJSContext &context);
    /// Opens {"url"}, a web address, through the application's browsing service.
    virtual void innerOpenUrl(KxWebViewJSContext &context);
};
