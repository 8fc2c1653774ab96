#pragma once

#include "tsulite/script/kxwebviewjscontext.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class KxWebViewAsynJSObject;
class KxWebViewJsApiRunner;

/// The keys and values of the kit's answers.
inline constexpr char g_str_callstatus[] = "callstatus";
inline constexpr char g_str_errormsg[] = "errormsg";
inline constexpr char g_str_ok[] = "ok";
inline constexpr char g_str_error[] = "error";

/// A set of script methods: slots, of any access, that take a `KxWebViewJSContext &`.
class KxWebViewJSApiHandler : public QObject
{
    Q_OBJECT

public:
    KxWebViewJSApiHandler(QObject *parent, KxWebViewAsynJSObject *jsObject);

    KxWebViewAsynJSObject *jsObject() const;
    /// Null once the view is gone.
    KxWebViewJsApiRunner *container() const;

    static QVariantMap parseContextArgs(const KxWebViewJSContext &context, bool asMap = true);
    /// Delivers the answer of a kept context; one without keys arrives as an empty object.
    void publishResult(const KxWebViewJSContext &context);

    /// Runs once, before the first call or lookup of a handler.
    virtual void initHandlers();
    /// A prefix is the same with and without its last point.
    virtual void setHandler(const QString &prefix, KxWebViewJSApiHandler *handler);
    virtual KxWebViewJSApiHandler *findHandler(const QString &prefix);

protected:
    /// Writes {"callstatus": "error", "errormsg": message}.
    static void setError(KxWebViewJSContext &context, const QString &message);

private:
    friend class KxWebViewAsynJSObject;

    void ensureHandlers();

    QPointer<QObject> m_jsObject;
    QHash<QString, QPointer<KxWebViewJSApiHandler>> m_handlers;
    bool m_hasHandlers = false;
};
