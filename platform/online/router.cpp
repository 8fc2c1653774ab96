#include "online/router.h"

#include <QJsonDocument>
#include <QMap>

#include <httplib.h>

namespace online {
namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void respond(const Router::Handler &handler, const Request &request, httplib::Response &response)
{
    Reply reply;
    try {
        reply = handler(request);
    } catch (const Refusal &refusal) {
        response.status = refusal.status;
        reply = {compact({{"result", refusal.result}, {"msg", refusal.message}})};
    } catch (const std::exception &error) {
        response.status = 500;
        reply = {compact({{"result", "serverError"}, {"msg", error.what()}})};
    }
    response.set_header("Cache-Control", "no-store");
    if (reply.body.isEmpty())
        return;
    // The library compresses every body but one from a provider, which only costs time on loopback.
    response.set_content_provider(
        reply.body.size(), reply.contentType.toStdString(),
        [body = reply.body](size_t offset, size_t length, httplib::DataSink &sink) {
            return sink.write(body.data() + offset, length);
        });
}

httplib::Server::Handler adapt(const Router::Handler &handler)
{
    return [handler](const httplib::Request &raw, httplib::Response &response) {
        respond(handler, Request(raw), response);
    };
}

} // namespace

Request::Request(const httplib::Request &raw, const httplib::ContentReader *reader)
    : m_raw(raw)
    , m_reader(reader)
{
}

QString Request::method() const
{
    return QString::fromStdString(m_raw.method);
}

QString Request::path() const
{
    return QString::fromStdString(m_raw.path);
}

QString Request::part(int index) const
{
    return QString::fromStdString(m_raw.matches[index]);
}

QString Request::query(const char *name) const
{
    return QString::fromStdString(m_raw.get_param_value(name));
}

QString Request::header(const char *name) const
{
    return QString::fromStdString(m_raw.get_header_value(name));
}

QString Request::baseUrl() const
{
    return "http://" + header("Host");
}

QByteArray Request::body() const
{
    return QByteArray::fromStdString(m_raw.body);
}

QJsonObject Request::json() const
{
    return QJsonDocument::fromJson(body()).object();
}

QString Request::formField(const QByteArray &name) const
{
    return QString::fromUtf8(formBytes(name));
}

QByteArray Request::formBytes(const QByteArray &name) const
{
    for (const QByteArray &field : body().split('&')) {
        if (field.startsWith(name + '='))
            return QByteArray::fromPercentEncoding(field.mid(name.size() + 1).replace('+', ' '));
    }
    return {};
}

bool Request::readBody(const std::function<bool(const QByteArray &)> &consume) const
{
    return (*m_reader)([&consume](const char *data, size_t size) {
        return consume(QByteArray::fromRawData(data, int(size)));
    });
}

Reply Reply::ok(QJsonObject fields)
{
    fields.insert("result", "ok");
    return {compact(fields)};
}

Reply Reply::file(const QString &name, const QByteArray &content)
{
    static const QMap<QString, QByteArray> types{
        {"css", "text/css"},        {"html", "text/html; charset=utf-8"},
        {"jpg", "image/jpeg"},      {"js", "text/javascript; charset=utf-8"},
        {"pdf", "application/pdf"}, {"png", "image/png"},
        {"svg", "image/svg+xml"}};
    return {content, types.value(name.section('.', -1), "application/octet-stream")};
}

Router::Router()
    : m_server(std::make_unique<httplib::Server>())
{
    // Each connection that a browser keeps alive holds a thread.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(48); };
    m_server->set_tcp_nodelay(true).set_keep_alive_max_count(1000);
    m_server->set_socket_options([](socket_t) {}); // The library would let others share the port.
}

Router::~Router() = default;

void Router::get(const std::string &pattern, const Handler &handler)
{
    m_server->Get(pattern, adapt(handler));
}

void Router::post(const std::string &pattern, const Handler &handler)
{
    m_server->Post(pattern, adapt(handler));
}

void Router::postFromAnyOrigin(const std::string &pattern, const Handler &handler)
{
    const auto allow = [](const httplib::Request &, httplib::Response &response) {
        response.set_header("Access-Control-Allow-Origin", "*");
        response.set_header("Access-Control-Allow-Headers", "Content-Type");
    };
    m_server->Options(pattern, allow);
    m_server->Post(pattern,
                   [allow, handler](const httplib::Request &raw, httplib::Response &response) {
                       allow(raw, response);
                       respond(handler, Request(raw), response);
                   });
}

void Router::put(const std::string &pattern, const Handler &handler)
{
    m_server->Put(pattern, adapt(handler));
}

void Router::remove(const std::string &pattern, const Handler &handler)
{
    m_server->Delete(pattern, adapt(handler));
}

void Router::upload(const std::string &pattern, const Handler &handler)
{
    m_server->Put(pattern, [handler](const httplib::Request &raw, httplib::Response &response,
                                     const httplib::ContentReader &reader) {
        respond(handler, Request(raw, &reader), response);
    });
}

QString Router::bind()
{
    const int port = m_server->bind_to_any_port("127.0.0.1");
    if (port < 0)
        throw std::runtime_error("there is no free port on loopback");
    return QString("http://127.0.0.1:%1").arg(port);
}

void Router::listen()
{
    m_server->listen_after_bind();
}

} // namespace online
