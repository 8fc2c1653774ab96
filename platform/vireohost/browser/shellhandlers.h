#pragma once

#include <tsulite/script/kxwebviewjsapihandler.h>

/// "common.account" of the shell's script object.
class KVireoAccountHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

private slots:
    void login(KxWebViewJSContext &context);
};

/// "common.util" of the shell's script object.
class KVireoUtilHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

private slots:
    void innerOpenUrl(KxWebViewJSContext &context);
};
