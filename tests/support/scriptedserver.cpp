#include "tests/support/scriptedserver.h"

#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>

#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool matches(const QString &route, const HttpRequest &request)
{
    const QString pattern = QRegularExpression::escape(route).replace("\\*", ".*");
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(request.method + ' ' + request.path)
        .hasMatch();
}

HttpRequest toRequest(const httplib::Request &raw)
{
    HttpRequest request{raw.method.c_str(),
                        QString::fromStdString(raw.path),
                        QString::fromStdString(raw.target),
                        {},
                        QByteArray::fromStdString(raw.body)};
    for (const auto &[name, value] : raw.headers)
        request.headers.insert(QString::fromStdString(name).toLower(),
                               QString::fromStdString(value));
    return request;
}

} // namespace

QMap<QString, QString> HttpRequest::form() const
{
    const auto decoded = [](QByteArray text) {
        return QUrl::fromPercentEncoding(text.replace('+', ' '));
    };
    QMap<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const int separator = pair.indexOf('=');
        fields.insert(decoded(pair.left(separator)),
                      separator < 0 ? QString() : decoded(pair.mid(separator + 1)));
    }
    return fields;
}

HttpReply json(const QByteArray &body, int status)
{
    return {status, body};
}

HttpReply html(const QByteArray &body)
{
    return {200, body, "text/html; charset=utf-8"};
}

HttpReply bytes(const QByteArray &body)
{
    return {200, body, "application/octet-stream"};
}

HttpReply redirectTo(const QString &url)
{
    return {302, "moved", "text/plain", {{"Location", url.toUtf8()}}};
}

HttpReply cutOffAfter(qint64 count, const QByteArray &body)
{
    HttpReply reply = bytes(body);
    reply.interruptAfter = count;
    return reply;
}

HttpReply heldBy(const Gate &gate, HttpReply reply, qint64 afterBytes)
{
    reply.gate = gate;
    reply.interruptAfter = afterBytes;
    return reply;
}

struct ScriptedServer::Private
{
    void serve(const httplib::Request &raw, httplib::Response &response);
    HttpReply route(const HttpRequest &request);
    bool sendBody(const HttpReply &reply, httplib::DataSink &sink) const;
    void await(const Gate &gate) const;

    httplib::Server http;
    std::thread thread;
    QString host;
    int port = 0;
    std::atomic<bool> stopping = false;

    std::mutex mutex;
    QList<QPair<QString, Handler>> routes;
    QList<HttpRequest> requests;
};

void ScriptedServer::Private::serve(const httplib::Request &raw, httplib::Response &response)
{
    const HttpReply reply = route(toRequest(raw));
    if (reply.gate && reply.interruptAfter < 0)
        await(*reply.gate);

    response.status = reply.status;
    for (auto it = reply.headers.begin(); it != reply.headers.end(); ++it)
        response.set_header(it.key().toStdString(), it.value().toStdString());
    if (reply.body.isEmpty()) {
        response.set_content("", reply.contentType.toStdString());
        return;
    }
    // A provider of known length keeps the library from compressing the body.
    response.set_content_provider(
        reply.body.size(), reply.contentType.toStdString(),
        [this, reply](size_t, size_t, httplib::DataSink &sink) { return sendBody(reply, sink); });
}

HttpReply ScriptedServer::Private::route(const HttpRequest &request)
{
    Handler handler = [](const HttpRequest &) { return json("", 404); };
    {
        const std::lock_guard lock(mutex);
        requests << request;
        for (const auto &[pattern, candidate] : std::as_const(routes)) {
            if (matches(pattern, request))
                handler = candidate;
        }
    }
    return handler(request);
}

bool ScriptedServer::Private::sendBody(const HttpReply &reply, httplib::DataSink &sink) const
{
    const auto write = [&sink](const QByteArray &part) {
        return part.isEmpty() || sink.write(part.data(), part.size());
    };
    if (reply.interruptAfter < 0)
        return write(reply.body);
    if (!write(reply.body.left(int(reply.interruptAfter))) || !reply.gate)
        return false;
    await(*reply.gate);
    return !reply.gate->isCut() && write(reply.body.mid(int(reply.interruptAfter)));
}

void ScriptedServer::Private::await(const Gate &gate) const
{
    while (!gate.isOpen() && !stopping)
        std::this_thread::sleep_for(2ms);
}

ScriptedServer::ScriptedServer(const QString &host)
    : d(std::make_unique<Private>())
{
    d->host = host;
    const auto serve = [this](const httplib::Request &request, httplib::Response &response) {
        d->serve(request, response);
    };
    const char *anyPath = "[\\s\\S]*";
    d->http.Get(anyPath, serve).Post(anyPath, serve).Put(anyPath, serve).Delete(anyPath, serve);
    d->http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // An idle connection would hold a thread, and with it the end of the test.
    d->http.set_keep_alive_max_count(1).set_keep_alive_timeout(1).set_tcp_nodelay(true);
    // The library would let two servers share one port.
    d->http.set_socket_options([](socket_t) {});
    d->port = d->http.bind_to_any_port(host.toStdString());
    d->thread = std::thread([this] { d->http.listen_after_bind(); });
    while (!d->http.is_running())
        std::this_thread::yield();
}

ScriptedServer::~ScriptedServer()
{
    d->stopping = true;
    d->http.stop();
    d->thread.join();
}

void ScriptedServer::on(const QString &route, const HttpReply &reply)
{
    on(route, [reply](const HttpRequest &) { return reply; });
}

void ScriptedServer::on(const QString &route, Handler handler)
{
    const std::lock_guard lock(d->mutex);
    d->routes.append({route, std::move(handler)});
}

QString ScriptedServer::url(const QString &path) const
{
    return "http://" + d->host + ':' + QString::number(d->port) + path;
}

QList<HttpRequest> ScriptedServer::requests(const QString &route) const
{
    const std::lock_guard lock(d->mutex);
    QList<HttpRequest> found;
    std::copy_if(d->requests.cbegin(), d->requests.cend(), std::back_inserter(found),
                 [&route](const HttpRequest &request) { return matches(route, request); });
    return found;
}

QString ScriptedServer::refusingUrl()
{
    // Below the range from which free ports are handed out, and not one that Chromium shuns.
    return "http://127.0.0.1:4";
}
