#pragma once

#include "knetwork/inetworkmanager.h"

class KDigestingBody;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

/// A request while it is being put together.
class KNetworkRequest final : public INetworkRequest
{
public:
    KNetworkRequest(QString url, NetworkVerb verb);

    QString url() const override { return m_url; }
    NetworkVerb verb() const override { return m_verb; }
    void setHeaders(const QMap<QString, QString> &headers) override { m_headers = headers; }
    void addHeaders(const QMap<QString, QString> &headers) override { m_headers.insert(headers); }
    void setCookies(const QList<QNetworkCookie> &cookies) override { m_cookies = cookies; }
    void setBody(const QByteArray &body, const QString &contentType) override;
    void setBodyFromFile(const QString &path) override;

    /// Null when the body's file cannot be read.
    QNetworkReply *start(QNetworkAccessManager &network, int timeoutMs) const;
    /// Of the body of a request that `start` sent.
    static QByteArray sentBodyMd5(const QNetworkReply &reply);

private:
    QNetworkRequest toQtRequest(int timeoutMs) const;
    std::unique_ptr<KDigestingBody> openBody() const;

    QString m_url;
    NetworkVerb m_verb;
    QMap<QString, QString> m_headers;
    QList<QNetworkCookie> m_cookies;
    QByteArray m_body;
    QString m_bodyPath;
    QString m_contentType; ///< Unless the headers name one.
};
