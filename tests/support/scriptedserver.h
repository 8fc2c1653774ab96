#pragma once

#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct HttpRequest
{
    QString method;
    QString path;                   ///< Decoded, without the query.
    QString target;                 ///< As it was sent, with the query.
    QMap<QString, QString> headers; ///< Their names are in lower case.
    QByteArray body;

    /// The body as a form, decoded.
    QMap<QString, QString> form() const;
};

/// Holds replies back until it is opened or cut, or until the server stops.
class Gate
{
public:
    void open() { *m_state = Open; }
    /// Lets a reply that it holds break off where it waits.
    void cut() { *m_state = Cut; }
    bool isOpen() const { return *m_state != Held; }
    bool isCut() const { return *m_state == Cut; }

private:
    enum State { Held, Open, Cut };
    std::shared_ptr<std::atomic<State>> m_state = std::make_shared<std::atomic<State>>(Held);
};

struct HttpReply
{
    int status = 200;
    QByteArray body = {};
    QByteArray contentType = "application/json";
    QMap<QByteArray, QByteArray> headers = {};
    /// Not negative: only so many bytes are sent before the connection breaks or, with a gate,
    /// before it waits for the gate.
    qint64 interruptAfter = -1;
    std::optional<Gate> gate = {};
};

HttpReply json(const QByteArray &body, int status = 200);
HttpReply html(const QByteArray &body = "<!doctype html><title></title>");
HttpReply bytes(const QByteArray &body);
HttpReply redirectTo(const QString &url);
HttpReply cutOffAfter(qint64 count, const QByteArray &body = QByteArray(1 << 20, 'x'));
HttpReply heldBy(const Gate &gate, HttpReply reply, qint64 afterBytes = -1);

/// A real HTTP server on loopback that a test can bend in a line. What has no route gets a 404.
class ScriptedServer
{
public:
    /// Runs on one of the server's threads.
    using Handler = std::function<HttpReply(const HttpRequest &)>;

    /// `host` is a loopback address: all of 127.0.0.0/8 is, with no name to resolve.
    explicit ScriptedServer(const QString &host = "127.0.0.1");
    ~ScriptedServer();

    /// A route is "METHOD /path", where "*" stands for any text. The latest match answers.
    void on(const QString &route, const HttpReply &reply);
    void on(const QString &route, Handler handler);

    QString url(const QString &path = {}) const;
    /// What has arrived so far, answered or not.
    QList<HttpRequest> requests(const QString &route = "*") const;

    /// An address at which connections are refused.
    static QString refusingUrl();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
