#include "knetwork/knetworkrequest.h"

#include <kdownload/kdownloadtask.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {

constexpr int kDefaultTimeoutMs = 60'000;

class KNetworkReply final : public INetworkReply
{
public:
    explicit KNetworkReply(QNetworkReply::NetworkError error, QByteArray body = {},
                           QByteArray sentBodyMd5 = {})
        : m_error(error)
        , m_body(std::move(body))
        , m_sentBodyMd5(std::move(sentBodyMd5))
    {
    }

    int errorCode() const override { return m_error; }
    QByteArray body() const override { return m_body; }
    QByteArray sentBodyMd5() const override { return m_sentBodyMd5; }

private:
    QNetworkReply::NetworkError m_error;
    QByteArray m_body;
    QByteArray m_sentBodyMd5;
};

KNetworkReply outcomeOf(QNetworkReply &reply)
{
    // To Qt, a status such as 304 is no error, and now and then neither is half a body.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply.isOpen() ? reply.readAll() : QByteArray();
    const bool hasBody = reply.operation() != QNetworkAccessManager::HeadOperation;
    const bool isUnexpected = reply.error() == QNetworkReply::NoError
                              && (status / 100 != 2 || (hasBody && isCutShort(reply, body.size())));
    return KNetworkReply(isUnexpected ? QNetworkReply::ProtocolFailure : reply.error(), body,
                         KNetworkRequest::sentBodyMd5(reply));
}

class KNetworkManager final : public INetworkManager
{
public:
    void setTimeout(int milliseconds) override { m_timeoutMs = milliseconds; }

    std::unique_ptr<INetworkRequest> createRequest(const QString &url, NetworkVerb verb,
                                                   const QString & /*tag*/) override
    {
        const QString scheme = QUrl(url).scheme();
        if (scheme != "http" && scheme != "https")
            return nullptr;
        return std::make_unique<KNetworkRequest>(url, verb);
    }

    void send(std::unique_ptr<INetworkRequest> request, QObject *context,
              std::function<void(INetworkReply *)> completion) override
    {
        const auto complete = [guard = QPointer(context), completion](KNetworkReply outcome) {
            if (guard)
                completion(&outcome);
        };
        QNetworkReply *reply =
            static_cast<KNetworkRequest &>(*request).start(m_network, m_timeoutMs);
        if (!reply) {
            QMetaObject::invokeMethod(
                &m_network,
                [complete] { complete(KNetworkReply(QNetworkReply::ContentNotFoundError)); },
                Qt::QueuedConnection);
            return;
        }
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
        // Queued, so that a completion may release the manager without pulling the reply from
        // under Qt.
        QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [reply, complete] {
                reply->deleteLater();
                complete(outcomeOf(*reply));
            },
            Qt::QueuedConnection);
    }

    void release() override { delete this; }

private:
    QNetworkAccessManager m_network; ///< Owns the replies, and with them the completions.
    int m_timeoutMs = kDefaultTimeoutMs;
};

} // namespace

extern "C" void createNetworkManager(const QString & /*name*/, const QString & /*version*/,
                                     const QString & /*userAgent*/, const QString & /*proxy*/,
                                     INetworkManager **manager)
{
    *manager = new KNetworkManager;
}
