#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>

class KxWebViewAsynJSObject;
class QUrl;
class QWebEnginePage;

/// The one way between a page's script and native code, and the keeper of API integrity.
///
/// Each document of the main frame announces itself through "relay.js", with a random id and its
/// origin. Whatever goes back is addressed to such an id, so nothing outlasts a navigation. The
/// messages are texts with blanks between their fields:
///
///     in:   <document> 0 <origin>
///           <document> <call id> [name, arguments]
///     out:  <document> [kind, call id or function, value]
class KxScriptChannel : public QObject
{
    Q_OBJECT
    // QWebChannel replies to each call of a method but not to a write of a property, so this costs
    // one message each way although the answer comes later.
    Q_PROPERTY(QString inbox READ inbox WRITE receive)

public:
    /// A call, as the page that made it knows it.
    struct Caller
    {
        QString document;
        QString origin;
        int callId = 0;
    };

    /// The longest message, in UTF-16 units, that reaches the page. Qt WebEngine hands messages to
    /// the page as binary JSON, whose documents must stay below 128 MiB, and a text takes two bytes
    /// a unit there: the longest text to pass, in the envelope of a message, was 2^26 - 24 units.
    static constexpr qsizetype kMaxMessageLength = (1 << 26) - 1024;

    KxScriptChannel(QWebEnginePage *page, QObject *parent);

    /// Serves `page` from now on, in place of the page before.
    void attach(QWebEnginePage *page);

    /// Whether a call of the page function `name` with `json` fits into a message.
    static bool canCarry(const QString &name, const QString &json);

    KxWebViewAsynJSObject *jsObject() const;
    void setJsObject(KxWebViewAsynJSObject *object);

    bool hasIntegrity() const { return m_integrity; }
    void setIntegrity(bool on) { m_integrity = on; }
    /// Trusts the origin of an address that native code loads.
    void vouchFor(const QUrl &url);
    /// The origins that pass while integrity is on.
    QStringList trustedOrigins() const;

    /// Empty before the first document.
    QString documentOrigin() const { return m_document.origin; }
    bool isDocumentTrusted() const;

    /// An answer too large for a message rejects the call instead.
    void answer(const Caller &caller, const QJsonValue &answer);
    void reject(const Caller &caller, const QString &reason);
    /// A call too large for a message is left out, and logged.
    void callFunction(const QString &name, const QString &json);

signals:
    /// The main frame has a new document.
    void documentChanged();
    /// For the relay.
    void outbox(const QString &message);

private:
    struct Document
    {
        QString id;
        QString origin;
        bool isOfNamedService = false;
    };

    QString inbox() const { return {}; }
    void receive(const QString &message);
    void process(const QString &message);
    void dispatch(int callId, const QByteArray &json);
    /// False when the message is too large.
    bool send(const QString &document, const QJsonArray &message);

    QPointer<KxWebViewAsynJSObject> m_jsObject;
    bool m_integrity = false;
    QStringList m_vouchedOrigins;
    Document m_document;
};
