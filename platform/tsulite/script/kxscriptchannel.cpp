#include "tsulite/script/kxscriptchannel.h"

#include "tsulite/app/kxloggerlite.h"
#include "tsulite/script/kxscriptcall.h"
#include "tsulite/script/kxwebviewasynjsobject.h"
#include "tsulite/web/origins.h"
#include "tsulite/web/userscripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QWebChannel>
#include <QWebEnginePage>

using namespace tsulite;

namespace {

constexpr char kObjectName[] = "vireo";
constexpr int kAnnouncement = 0;
/// For the document's id, the kind of the message and the JSON around its values.
constexpr qsizetype kMessageFrame = 128;

/// How long the text becomes in a JSON string, at most.
qsizetype quotedLength(const QString &text)
{
    qsizetype length = text.size() + 2;
    for (const QChar c : text) {
        if (c == '"' || c == '\\')
            length += 1;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate())
            length += 5; // As a \u escape.
    }
    return length;
}

} // namespace

KxScriptChannel::KxScriptChannel(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
{
    attach(page);
}

void KxScriptChannel::attach(QWebEnginePage *page)
{
    auto *webChannel = new QWebChannel(page);
    webChannel->registerObject(kObjectName, this);
    page->setWebChannel(webChannel, kKitWorld);

    const QVariantMap channel{
        {"object", kObjectName},
        {"inbox", staticMetaObject.indexOfProperty("inbox")},
        {"outbox", QMetaMethod::fromSignal(&KxScriptChannel::outbox).methodIndex()}};
    setStartScript(*page, "relay.js", kitScriptCall("relay.js", channel), kKitWorld);
    setStartScript(*page, "vireo.js", kitScript("vireo.js"), QWebEngineScript::MainWorld);
}

KxWebViewAsynJSObject *KxScriptChannel::jsObject() const
{
    return m_jsObject;
}

void KxScriptChannel::setJsObject(KxWebViewAsynJSObject *object)
{
    m_jsObject = object;
}

void KxScriptChannel::vouchFor(const QUrl &url)
{
    const QString origin = originOf(url);
    if (!origin.isEmpty() && !m_vouchedOrigins.contains(origin))
        m_vouchedOrigins << origin;
}

QStringList KxScriptChannel::trustedOrigins() const
{
    return m_vouchedOrigins + namedOrigins();
}

bool KxScriptChannel::isDocumentTrusted() const
{
    return !m_integrity || m_document.isOfNamedService
           || m_vouchedOrigins.contains(m_document.origin);
}

// Chromium is on the stack here. It serves no page until we return, and does not survive the loss
// of this one, so a method that waits in an event loop must start from an event of its own.
void KxScriptChannel::receive(const QString &message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { process(message); }, Qt::QueuedConnection);
}

void KxScriptChannel::process(const QString &message)
{
    const int first = message.indexOf(' ');
    const int second = message.indexOf(' ', first + 1);
    const QStringRef document = message.leftRef(first);
    const int callId = message.midRef(first + 1, second - first - 1).toInt();
    const QStringRef rest = message.midRef(second + 1);

    if (document == m_document.id) {
        dispatch(callId, rest.toUtf8());
    } else if (callId == kAnnouncement) {
        const QString origin = rest.toString();
        m_document = {document.toString(), origin, namedOrigins().contains(origin)};
        emit documentChanged();
    }
}

void KxScriptChannel::dispatch(int callId, const QByteArray &json)
{
    const Caller caller{m_document.id, m_document.origin, callId};
    if (!isDocumentTrusted() || !m_jsObject) {
        reject(caller, "this page may not make calls");
        return;
    }
    const QJsonArray parts = QJsonDocument::fromJson(json).array();
    if (parts.isEmpty()) {
        reject(caller, "the call is malformed");
        return;
    }

    // The method may destroy this channel, so only the call is touched afterwards.
    const QString name = parts.at(0).toString();
    const auto call = std::make_shared<KxScriptCall>(this, caller);
    KxWebViewJSContext context(call, parts.at(1).toObject().toVariantMap());
    try {
        if (!m_jsObject->handleMethod(name, context, true))
            call->reject("the method is not available");
        else if (context.m_call == call && !context.result().isNull())
            call->answer(context.result());
    } catch (...) {
        KxLoggerLite::writeError("KxScriptChannel", "exception in the script method " + name);
        call->reject("the method has failed");
    }
}

bool KxScriptChannel::canCarry(const QString &name, const QString &json)
{
    return kMessageFrame + quotedLength(name) + quotedLength(json) <= kMaxMessageLength;
}

void KxScriptChannel::answer(const Caller &caller, const QJsonValue &answer)
{
    if (!send(caller.document, {"answer", caller.callId, answer}))
        reject(caller, "the answer is too large for the page");
}

void KxScriptChannel::reject(const Caller &caller, const QString &reason)
{
    send(caller.document, {"reject", caller.callId, reason});
}

void KxScriptChannel::callFunction(const QString &name, const QString &json)
{
    if (name.isEmpty() || !isDocumentTrusted())
        return;
    if (!canCarry(name, json) || !send(m_document.id, {"callback", name, json})) {
        KxLoggerLite::writeWarning("KxScriptChannel",
                                   "the page function " + name + " was not called: too much data");
    }
}

// The relay compares the id once more, because a navigation may be on its way to us.
bool KxScriptChannel::send(const QString &document, const QJsonArray &message)
{
    if (document.isEmpty() || document != m_document.id)
        return true;
    const QString text = document + ' ' + QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (text.size() > kMaxMessageLength)
        return false;
    emit outbox(text);
    return true;
}
