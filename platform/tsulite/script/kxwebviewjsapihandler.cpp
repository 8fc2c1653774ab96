#include "tsulite/script/kxwebviewjsapihandler.h"

#include "tsulite/app/jsonhelper.h"
#include "tsulite/script/kxscriptcall.h"
#include "tsulite/script/kxwebviewasynjsobject.h"
#include "tsulite/web/kxwebviewcontainer.h"

namespace {

QString withoutLastPoint(const QString &prefix)
{
    return prefix.endsWith('.') ? prefix.chopped(1) : prefix;
}

} // namespace

KxWebViewJSApiHandler::KxWebViewJSApiHandler(QObject *parent, KxWebViewAsynJSObject *jsObject)
    : QObject(parent)
    , m_jsObject(jsObject)
{
}

KxWebViewAsynJSObject *KxWebViewJSApiHandler::jsObject() const
{
    return qobject_cast<KxWebViewAsynJSObject *>(m_jsObject);
}

KxWebViewJsApiRunner *KxWebViewJSApiHandler::container() const
{
    const KxWebViewAsynJSObject *object = jsObject();
    return object ? qobject_cast<KxWebViewJsApiRunner *>(object->m_runner) : nullptr;
}

QVariantMap KxWebViewJSApiHandler::parseContextArgs(const KxWebViewJSContext &context, bool)
{
    return context.arguments();
}

void KxWebViewJSApiHandler::publishResult(const KxWebViewJSContext &context)
{
    const Json::Value empty(Json::objectValue);
    const Json::Value &answer = context.result().isNull() ? empty : context.result();
    if (context.m_call) {
        context.m_call->answer(answer);
    } else if (!context.m_callback.isEmpty() && jsObject()) {
        jsObject()->callbackToJS(context.m_callback, JsonHelper::convertJsonValueToString(answer),
                                 context.isResultBase64());
    }
}

void KxWebViewJSApiHandler::initHandlers()
{
    m_hasHandlers = true;
}

void KxWebViewJSApiHandler::ensureHandlers()
{
    if (!std::exchange(m_hasHandlers, true))
        initHandlers();
}

void KxWebViewJSApiHandler::setHandler(const QString &prefix, KxWebViewJSApiHandler *handler)
{
    m_handlers.insert(withoutLastPoint(prefix), handler);
}

KxWebViewJSApiHandler *KxWebViewJSApiHandler::findHandler(const QString &prefix)
{
    ensureHandlers();
    return m_handlers.value(withoutLastPoint(prefix));
}

void KxWebViewJSApiHandler::setError(KxWebViewJSContext &context, const QString &message)
{
    context.result()[g_str_callstatus] = g_str_error;
    context.result()[g_str_errormsg] = message.toStdString();
}
