#include "kdownload/kdownloadtask.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

constexpr qint64 kReadBufferSize = 4 << 20;
/// Of a refusal's body, which is kept only to be logged or reported.
constexpr int kKeptRefusalSize = 64 << 10;
constexpr int kWriteFailed = -1;

} // namespace

bool isCutShort(const QNetworkReply &reply, qint64 received)
{
    // The length of a compressed body says nothing about what it unpacks to.
    return !reply.hasRawHeader("Content-Encoding")
           && received < reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

KDownloadTask::KDownloadTask(QObject *parent)
    : QObject(parent)
{
}

KDownloadTask::~KDownloadTask()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void KDownloadTask::attach(TASKID id, KDownloadMgr *manager)
{
    m_id = id;
    m_manager = manager ? manager : KDownloadMgr::defaultInstance();
    m_params = m_manager->m_unattached.take(id);
}

void KDownloadTask::run()
{
    const QNetworkRequest request = m_params.toRequest();
    const QString scheme = request.url().scheme();
    if (!m_manager || (scheme != "http" && scheme != "https")) {
        failLater(QNetworkReply::ProtocolUnknownError, "the address is not http or https");
        return;
    }
    m_partialFile.setTarget(m_params.savePath());
    if (!m_params.savePath().isEmpty() && !m_partialFile.open()) {
        failLater(kWriteFailed, m_partialFile.errorString());
        return;
    }

    QNetworkAccessManager *network = m_manager->m_network;
    switch (m_params.operation()) {
    case KDownloadParams::Post:
        m_reply = network->post(request, m_params.uploadData());
        break;
    case KDownloadParams::Put:
        m_reply = network->put(request, m_params.uploadData());
        break;
    case KDownloadParams::Get:
        m_reply = network->get(request);
        break;
    }
    m_reply->setReadBufferSize(kReadBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &KDownloadTask::readAvailable);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit onProgress(m_id, received, total); });
    // Queued, so that a receiver may delete the task without pulling the reply from under Qt.
    connect(m_reply, &QNetworkReply::finished, this, &KDownloadTask::finish, Qt::QueuedConnection);
}

void KDownloadTask::readAvailable()
{
    if (!m_reply->isOpen())
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (!isSuccessStatus()) {
        // The rest is read all the same, so that the reply fails as it would have.
        m_data += chunk.left(kKeptRefusalSize - m_data.size());
    } else if (!m_partialFile.isOpen()) {
        m_data += chunk;
    } else if (!m_partialFile.write(chunk)) {
        m_writeError = m_partialFile.errorString();
        m_reply->abort();
    }
}

void KDownloadTask::finish()
{
    if (!m_reply) {
        fail(QNetworkReply::OperationCanceledError, "the download manager is gone");
        return;
    }
    readAvailable();
    m_reply->disconnect(this);
    m_reply->deleteLater();

    if (!m_writeError.isEmpty())
        fail(kWriteFailed, m_writeError);
    else if (m_reply->error() != QNetworkReply::NoError)
        fail(m_reply->error(), m_reply->errorString());
    else if (!isSuccessStatus())
        fail(QNetworkReply::ProtocolFailure, "unexpected HTTP status");
    else if (isCutShort(*m_reply, m_received))
        fail(QNetworkReply::RemoteHostClosedError, "the answer was cut short");
    else if (!commitFile())
        fail(kWriteFailed, "the file could not be replaced");
    else
        emit onSuccess(m_id, m_params.savePath());
}

bool KDownloadTask::commitFile()
{
    return !m_partialFile.isOpen() || m_partialFile.commit();
}

void KDownloadTask::fail(int errorCode, const QString &description)
{
    m_partialFile.discard();
    emit onError(m_id, {errorCode, httpStatus(), description, m_params.url()});
}

void KDownloadTask::failLater(int errorCode, const QString &description)
{
    QTimer::singleShot(0, this, [this, errorCode, description] { fail(errorCode, description); });
}

int KDownloadTask::httpStatus() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

bool KDownloadTask::isSuccessStatus() const
{
    return httpStatus() / 100 == 2;
}
