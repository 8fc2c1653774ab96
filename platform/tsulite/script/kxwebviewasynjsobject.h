#pragma once

#include "tsulite/script/kxwebviewjsapihandler.h"

class KxJSApiEventHandler;

/// The script object of a view: every call of its page arrives here.
///
/// A method may run a nested event loop, and the object may be destroyed in it. What a method
/// throws rejects the call.
class KxWebViewAsynJSObject : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    /// The runner becomes the parent. It may be null, for an object that no page calls.
    explicit KxWebViewAsynJSObject(KxWebViewJsApiRunner *runner);

    /// Registers the event hub as "common.event".
    void initHandlers() override;

    /// Runs the method of that name. False, also for a name that nothing serves, rejects the call.
    virtual bool handleMethod(const QString &name, KxWebViewJSContext &context, bool isAsync);

    /// Calls the page function `name` with the parsed JSON, or with null for an empty text.
    virtual void callbackToJS(const QString &name, const QString &json, bool isBase64);
    /// Calls it with the text itself.
    void callbackToJSRaw(const QString &name, const QString &text, bool isBase64);

    /// Null when there is none.
    KxJSApiEventHandler *eventHandler();

private:
    friend class KxWebViewJSApiHandler;

    QPointer<QObject> m_runner;
};
