#include "tsulite/script/kxwebviewasynjsobject.h"

#include "tsulite/app/jsonhelper.h"
#include "tsulite/script/kxjsapieventhandler.h"
#include "tsulite/web/kxwebviewcontainer.h"

#include <QMetaMethod>

namespace {

constexpr char kEventPrefix[] = "common.event";

/// The name comes from the page, so it is compared and never made part of a signature. Nothing is
/// cached: the meta-object may lie in a library that is unloaded later.
QMetaMethod scriptMethod(const QMetaObject &type, const QByteArray &name)
{
    for (int index = type.methodCount() - 1; index >= 0; --index) {
        const QMetaMethod method = type.method(index);
        if (method.name() == name && method.methodType() == QMetaMethod::Slot
            && method.parameterCount() == 1
            && method.parameterTypes().constFirst() == "KxWebViewJSContext&")
            return method;
    }
    return {};
}

} // namespace

KxWebViewAsynJSObject::KxWebViewAsynJSObject(KxWebViewJsApiRunner *runner)
    : KxWebViewJSApiHandler(runner, nullptr)
    , m_runner(runner)
{
    m_jsObject = this;
}

void KxWebViewAsynJSObject::initHandlers()
{
    KxWebViewJSApiHandler::initHandlers();
    setHandler(kEventPrefix, new KxJSApiEventHandler(this, this));
}

bool KxWebViewAsynJSObject::handleMethod(const QString &name, KxWebViewJSContext &context, bool)
{
    ensureHandlers();
    const int point = name.lastIndexOf('.');
    KxWebViewJSApiHandler *handler = point < 0 ? this : findHandler(name.left(point));
    if (!handler)
        return false;
    const QMetaMethod method =
        scriptMethod(*handler->metaObject(), name.midRef(point + 1).toUtf8());
    return method.isValid()
           && method.invoke(handler, Qt::DirectConnection, Q_ARG(KxWebViewJSContext &, context));
}

void KxWebViewAsynJSObject::callbackToJS(const QString &name, const QString &json, bool)
{
    if (KxWebViewJsApiRunner *runner = container())
        runner->callPageFunction(name, json);
}

void KxWebViewAsynJSObject::callbackToJSRaw(const QString &name, const QString &text, bool isBase64)
{
    callbackToJS(name, JsonHelper::convertVariantToString(text), isBase64);
}

KxJSApiEventHandler *KxWebViewAsynJSObject::eventHandler()
{
    return qobject_cast<KxJSApiEventHandler *>(findHandler(kEventPrefix));
}
