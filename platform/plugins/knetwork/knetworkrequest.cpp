#include "knetwork/knetworkrequest.h"

#include "knetwork/kdigestingbody.h"

#include <kdownload/kdownloadparams.h>
#include <tsulite/app/kaccountsdkproxy.h>

#include <QBuffer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

KNetworkRequest::KNetworkRequest(QString url, NetworkVerb verb)
    : m_url(std::move(url))
    , m_verb(verb)
{
}

void KNetworkRequest::setBody(const QByteArray &body, const QString &contentType)
{
    m_body = body;
    m_bodyPath.clear();
    m_contentType = contentType.isEmpty() ? "application/json" : contentType;
}

void KNetworkRequest::setBodyFromFile(const QString &path)
{
    m_body.clear();
    m_bodyPath = path;
    m_contentType = "application/octet-stream";
}

QNetworkReply *KNetworkRequest::start(QNetworkAccessManager &network, int timeoutMs) const
{
    const QNetworkRequest request = toQtRequest(timeoutMs);
    if (m_verb == NetworkVerb::Head)
        return network.head(request);
    if (m_verb == NetworkVerb::Get)
        return network.get(request);
    if (m_verb == NetworkVerb::Delete)
        return network.deleteResource(request);

    std::unique_ptr<KDigestingBody> body = openBody();
    if (!body)
        return nullptr;
    QNetworkReply *reply = m_verb == NetworkVerb::Put ? network.put(request, body.get())
                                                      : network.post(request, body.get());
    body.release()->setParent(reply);
    return reply;
}

/// The download library has the suite's rules for headers, cookies and redirects.
QNetworkRequest KNetworkRequest::toQtRequest(int timeoutMs) const
{
    KDownloadParams params;
    params.setUrl(m_url);
    params.setTimeout(timeoutMs);
    if (!m_contentType.isEmpty())
        params.setHeader("content-type", m_contentType);
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it)
        params.setHeader(it.key().toLower(), it.value());

    if (!m_cookies.isEmpty())
        params.setHeader("cookie", kacctoutsdk::cookieHeader(m_cookies));
    return params.toRequest();
}

QByteArray KNetworkRequest::sentBodyMd5(const QNetworkReply &reply)
{
    const auto *body = reply.findChild<KDigestingBody *>({}, Qt::FindDirectChildrenOnly);
    return body ? body->md5() : QByteArray();
}

std::unique_ptr<KDigestingBody> KNetworkRequest::openBody() const
{
    if (!m_bodyPath.isEmpty())
        return KDigestingBody::open(std::make_unique<QFile>(m_bodyPath));
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(m_body);
    return KDigestingBody::open(std::move(buffer));
}
