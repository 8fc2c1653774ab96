#pragma once

#include <tsulite/script/kxwebviewasynjsobject.h>

#include <QTemporaryDir>

/// The native side of "entry.html".
class KConvertPageApi : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    using KxWebViewAsynJSObject::KxWebViewAsynJSObject;
    ~KConvertPageApi() override;

private slots:
    /// Answers the "url" of the conversion service.
    void getServiceUrl(KxWebViewJSContext &context);
    /// Asks where to save "name", downloads "url" to there and opens it. The page function
    /// "onProgress" hears the percentage; the answer's "result" is "ok", "cancel" or "error". One
    /// dialog asks at a time: a call while it is open is answered "error" at once.
    void savePresentation(KxWebViewJSContext &context);
    void closePage(KxWebViewJSContext &context);

private:
    void finish(KxWebViewJSContext context, const char *result);

    QString m_taskId;
    bool m_isAsking = false;
    QTemporaryDir m_downloads;
};
