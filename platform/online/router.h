#pragma once

#include <QJsonObject>

#include <functional>
#include <memory>

namespace httplib {
class ContentReader;
class Server;
struct Request;
} // namespace httplib

namespace online {

/// Thrown by a handler. It is answered as {"result", "msg"} with that status.
struct Refusal
{
    int status;
    QString result;
    QString message;
};

class Request
{
public:
    explicit Request(const httplib::Request &raw, const httplib::ContentReader *reader = nullptr);

    QString method() const;
    QString path() const;
    /// What that group of the route's pattern has matched, counted from 1.
    QString part(int index) const;
    QString query(const char *name) const;
    QString header(const char *name) const;
    /// The address at which the client has reached us.
    QString baseUrl() const;

    QByteArray body() const;
    QJsonObject json() const;
    QString formField(const QByteArray &name) const;
    /// The field's bytes once they are percent-decoded, which need not be UTF-8.
    QByteArray formBytes(const QByteArray &name) const;
    /// For a route of `Router::upload`. False when the transfer broke or `consume` refused.
    bool readBody(const std::function<bool(const QByteArray &chunk)> &consume) const;

private:
    const httplib::Request &m_raw;
    const httplib::ContentReader *m_reader;
};

struct Reply
{
    /// With "result": "ok" added.
    static Reply ok(QJsonObject fields = {});
    /// With the type that belongs to the name's extension.
    static Reply file(const QString &name, const QByteArray &content);

    QByteArray body;
    QByteArray contentType = "application/json";
};

/// The HTTP server. Patterns are regular expressions, and handlers run on its threads.
class Router
{
public:
    using Handler = std::function<Reply(const Request &)>;

    Router();
    ~Router();

    void get(const std::string &pattern, const Handler &handler);
    void post(const std::string &pattern, const Handler &handler);
    /// For a request that proves itself without the cookie, and so may come from any page.
    void postFromAnyOrigin(const std::string &pattern, const Handler &handler);
    void put(const std::string &pattern, const Handler &handler);
    void remove(const std::string &pattern, const Handler &handler);
    /// A PUT whose body the handler reads as it arrives.
    void upload(const std::string &pattern, const Handler &handler);

    /// Takes a free port on loopback, and answers the base URL.
    QString bind();
    void listen();

private:
    std::unique_ptr<httplib::Server> m_server;
};

} // namespace online
