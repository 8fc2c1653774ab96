#pragma once

#include <tsulite/script/kxjsapiutilhandler.h>

/// The utility methods that go with the full script object. A store page derives from it and
/// supplies them.
class KFabelCommonUtilHandler : public KxJSApiUtilHandler
{
    Q_OBJECT

public:
    KFabelCommonUtilHandler(QObject *parent, KxWebViewAsynJSObject *jsObject);

public slots:
    virtual void canOpenApp(KxWebViewJSContext &context) = 0;
    virtual void openApp(KxWebViewJSContext &context) = 0;
    void isFileExist(KxWebViewJSContext &context) override = 0;
    void innerOpenUrl(KxWebViewJSContext &context) override = 0;
};
