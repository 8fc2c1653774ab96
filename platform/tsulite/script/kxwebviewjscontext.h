#pragma once

#include <QVariantMap>

#include <json/value.h>

#include <memory>

class KxScriptCall;

/// One call of a page's script, with its arguments and its answer.
///
/// Each copy has an answer of its own, and the first one delivered settles the call. When the last
/// copy is dropped unanswered, the page gets null.
class KxWebViewJSContext
{
public:
    /// Belongs to no call: publishing it does nothing.
    KxWebViewJSContext();

    QVariant getValue(const QString &key, const QVariant &defaultValue = {}) const;
    QVariantMap arguments() const;
    /// The origin of the calling page; empty for a context that belongs to no call.
    QString origin() const;

    /// The answer: null until a key is written.
    Json::Value &result();
    const Json::Value &result() const;

    void setProperty(const char *name, const QVariant &value);
    QVariant property(const char *name) const;
    bool isResultBase64() const;

    /// Aims this context at the page function `callback`, with a fresh answer. It leaves the call
    /// that it belonged to.
    void parse(const QString &method, const QString &callback, const QVariantMap &params);

    /// Rebuilds a context from `toJson`. It answers the saved call while another copy keeps that
    /// open, and otherwise the function that the call's "callback" argument names.
    bool parse(const QString &text);
    QString toJson() const;

private:
    friend class KxScriptChannel;
    friend class KxWebViewJSApiHandler;

    KxWebViewJSContext(std::shared_ptr<KxScriptCall> call, QVariantMap arguments);

    std::shared_ptr<KxScriptCall> m_call;
    QString m_callback; ///< Gets the answer when there is no call.
    QVariantMap m_arguments;
    QVariantMap m_properties;
    Json::Value m_result;
};
