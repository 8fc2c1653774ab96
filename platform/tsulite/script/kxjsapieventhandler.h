#pragma once

#include "tsulite/script/kxwebviewjsapihandler.h"

/// The event hub: page functions that listen to named events. The script methods take
/// {"eventName", "handler"}. Listeners end with their document.
class KxJSApiEventHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    KxJSApiEventHandler(QObject *parent, KxWebViewAsynJSObject *jsObject);

    void addEventListener(const QString &eventName, const QString &handler, bool isBase64);
    /// An empty text carries no data.
    void pushEvent(const QString &eventName, const QString &json);

public slots:
    void addEventListener(KxWebViewJSContext &context);
    void removeEventListener(KxWebViewJSContext &context);

private:
    QHash<QString, QStringList> m_listeners;
};
