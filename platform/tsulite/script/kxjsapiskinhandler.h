#pragma once

#include "tsulite/script/kxwebviewjsapihandler.h"

/// Tells a page how the suite looks.
class KxJSApiSkinHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

public slots:
    /// Answers {"callstatus": "ok", "skin": its name, "colors": {name: "#rrggbb"}} with the common
    /// palette.
    void getSkinColorConfig(KxWebViewJSContext &context);
};
