#include "tsulite/script/kxwebviewjscontext.h"

#include "tsulite/app/jsonhelper.h"
#include "tsulite/script/kxscriptcall.h"

namespace {

constexpr char kIsResultBase64[] = "isResultBase64";

} // namespace

KxWebViewJSContext::KxWebViewJSContext() = default;

KxWebViewJSContext::KxWebViewJSContext(std::shared_ptr<KxScriptCall> call, QVariantMap arguments)
    : m_call(std::move(call))
    , m_arguments(std::move(arguments))
    , m_properties{{kIsResultBase64, true}}
{
}

QVariant KxWebViewJSContext::getValue(const QString &key, const QVariant &defaultValue) const
{
    return m_arguments.value(key, defaultValue);
}

QVariantMap KxWebViewJSContext::arguments() const
{
    return m_arguments;
}

QString KxWebViewJSContext::origin() const
{
    return m_call ? m_call->origin() : QString();
}

Json::Value &KxWebViewJSContext::result()
{
    return m_result;
}

const Json::Value &KxWebViewJSContext::result() const
{
    return m_result;
}

void KxWebViewJSContext::setProperty(const char *name, const QVariant &value)
{
    m_properties.insert(name, value);
}

QVariant KxWebViewJSContext::property(const char *name) const
{
    return m_properties.value(name);
}

bool KxWebViewJSContext::isResultBase64() const
{
    return property(kIsResultBase64).toBool();
}

void KxWebViewJSContext::parse(const QString &, const QString &callback, const QVariantMap &params)
{
    m_callback = callback;
    m_arguments = params;
    m_result = Json::nullValue;
    m_call.reset();
}

bool KxWebViewJSContext::parse(const QString &text)
{
    const QVariantMap saved = JsonHelper::convertStringToQJson(text).toVariantMap();
    if (!saved.contains("arguments"))
        return false;
    m_call = KxScriptCall::findOpen(saved["call"].toString());
    m_callback = saved["callback"].toString();
    m_arguments = saved["arguments"].toMap();
    m_properties = saved["properties"].toMap();
    m_result = Json::nullValue;
    return true;
}

QString KxWebViewJSContext::toJson() const
{
    return JsonHelper::variantMapSerialize(
        {{"call", m_call ? m_call->ticket() : QString()},
         {"callback", m_callback.isEmpty() ? getValue("callback").toString() : m_callback},
         {"arguments", m_arguments},
         {"properties", m_properties}});
}
