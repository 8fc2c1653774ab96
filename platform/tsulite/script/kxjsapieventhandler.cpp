/*
 * Keeps a list of page function names for each event name and calls them in the order they were
 * added when an event is pushed. Registrations from scripts and from C++ share these lists, which
 * are emptied when the document changes.
 */
#include "tsulite/script/kxjsapieventhandler.h"

#include "tsulite/script/kxwebviewasynjsobject.h"
#include "tsulite/web/kxwebviewcontainer.h"

KxJSApiEventHandler::KxJSApiEventHandler(QObject *parent, KxWebViewAsynJSObject *jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
{
    if (const KxWebViewJsApiRunner *runner = container())
        connect(runner, &KxWebViewJsApiRunner::documentChanged, this, [this] { m_listeners = {}; });
}

void KxJSApiEventHandler::addEventListener(const QString &eventName, const QString &handler, bool)
{
    // Adding the same function twice has no effect, so one event calls it once.
    if (!eventName.isEmpty() && !handler.isEmpty() && !m_listeners[eventName].contains(handler))
        m_listeners[eventName] << handler;
}

void KxJSApiEventHandler::pushEvent(const QString &eventName, const QString &json)
{
    if (!jsObject())
        return;
    // value() returns a copy, so a change to the listeners during the calls does not disturb the
    // loop. An unknown event gives an empty list.
    for (const QString &handler : m_listeners.value(eventName))
        jsObject()->callbackToJS(handler, json, false);
}

void KxJSApiEventHandler::addEventListener(KxWebViewJSContext &context)
{
    const QString eventName = context.getValue("eventName").toString();
    const QString handler = context.getValue("handler").toString();
    if (eventName.isEmpty() || handler.isEmpty()) {
        setError(context, "eventName or handler is empty");
        return;
    }
    addEventListener(eventName, handler, false);
    context.result()[g_str_callstatus] = g_str_ok;
}

void KxJSApiEventHandler::removeEventListener(KxWebViewJSContext &context)
{
    // find() adds no entry for an unknown event, as operator[] would. Removing a listener that is
    // not there is still answered with ok.
    const auto listeners = m_listeners.find(context.getValue("eventName").toString());
    if (listeners != m_listeners.end())
        listeners->removeOne(context.getValue("handler").toString());
    context.result()[g_str_callstatus] = g_str_ok;
}
