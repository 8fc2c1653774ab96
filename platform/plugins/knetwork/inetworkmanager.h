#pragma once

#include <QMap>
#include <QNetworkCookie>

#include <functional>
#include <memory>

class QObject;

enum class NetworkVerb { Head = 1, Get = 2, Put = 3, Post = 4, Delete = 5 };

class INetworkRequest
{
public:
    virtual ~INetworkRequest() = default;

    virtual QString url() const = 0;
    virtual NetworkVerb verb() const = 0;
    virtual void setHeaders(const QMap<QString, QString> &headers) = 0;
    virtual void addHeaders(const QMap<QString, QString> &headers) = 0;
    virtual void setCookies(const QList<QNetworkCookie> &cookies) = 0;
    /// An empty content type means JSON.
    virtual void setBody(const QByteArray &body, const QString &contentType) = 0;
    /// The file is streamed.
    virtual void setBodyFromFile(const QString &path) = 0;
};

class INetworkReply
{
public:
    /// 0 means success.
    virtual int errorCode() const = 0;
    virtual QByteArray body() const = 0;
    /// The MD5 of the request's body, in lower-case hexadecimal, over the bytes as they were read
    /// to be sent: a file that changes while it goes out is not taken for what it was. Empty for a
    /// body that was not read to its end, or read out of order.
    virtual QByteArray sentBodyMd5() const = 0;

protected:
    ~INetworkReply() = default;
};

class INetworkManager
{
public:
    /// How long a request may go without progress.
    virtual void setTimeout(int milliseconds) = 0;
    /// Null unless the address is http or https.
    virtual std::unique_ptr<INetworkRequest> createRequest(const QString &url, NetworkVerb verb,
                                                           const QString &tag) = 0;
    /// The completion comes once, from the event loop, unless `context` dies first.
    virtual void send(std::unique_ptr<INetworkRequest> request, QObject *context,
                      std::function<void(INetworkReply *)> completion) = 0;
    /// Destroys the manager with its requests and their completions.
    virtual void release() = 0;

protected:
    ~INetworkManager() = default;
};

/// The export "createNetworkManager" of "knetwork". An empty text asks for the default.
using CreateNetworkManagerFunction = void (*)(const QString &name, const QString &version,
                                              const QString &userAgent, const QString &proxy,
                                              INetworkManager **manager);
