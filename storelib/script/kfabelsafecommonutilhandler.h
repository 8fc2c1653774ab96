#pragma once

#include <tsulite/script/kxwebviewjsapihandler.h>

/// The utility methods that go with the safe script object. A store page derives from it and
/// supplies them.
class KFabelSafeCommonUtilHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    KFabelSafeCommonUtilHandler(QObject *parent, KxWebViewAsynJSObject *jsObject);

public slots:
    virtual void canOpenApp(KxWebViewJSContext &context) = 0;
    virtual void openApp(KxWebViewJSContext &context) = 0;
    virtual void isFileExist(KxWebViewJSContext &context) = 0;
    virtual void innerOpenUrl(KxWebViewJSContext &context) = 0;
    virtual void openUrl(KxWebViewJSContext &context) = 0;
    virtual void support(KxWebViewJSContext &context) = 0;
    virtual void getPrivilegeSwitch(KxWebViewJSContext &context) = 0;
    virtual void openFabelPage(KxWebViewJSContext &context) = 0;
    virtual void download(KxWebViewJSContext &context) = 0;
    virtual void reportTaskCenterInfo(KxWebViewJSContext &context) = 0;
};
