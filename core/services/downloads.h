#pragma once

#include "core/services/reporting.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/kfabelresnetworksdk.h>

#include <QNetworkReply>

#include <functional>
#include <memory>

struct RunningDownload
{
    TASKID id = 0;
    KDownloadTask *task = nullptr;
};

/// Starts a download as a child of `receiver`. Neither slot runs before this returns.
template<class Receiver, class OnSuccess, class OnError>
RunningDownload startDownloadTask(const KDownloadParams &params, Receiver *receiver,
                                  OnSuccess onSuccess, OnError onError)
{
    withholdAddressValuesInReports(params.url());
    auto *task = new KDownloadTask(receiver);
    QObject::connect(task, &KDownloadTask::onSuccess, receiver, onSuccess);
    QObject::connect(task, &KDownloadTask::onError, receiver, onError);
    const TASKID id = KDownloadMgr::defaultInstance()->createTask(params);
    task->attach(id);
    task->run();
    return {id, task};
}

/// True when a finished reply has brought fewer bytes than it announced. Depending on when the
/// connection breaks, QtNetwork reports no error for that. An encoded body is left to its decoder,
/// which knows where it ends; "identity", or an empty Content-Encoding, is no encoding.
bool isTruncated(const QNetworkReply &reply, qint64 received);

/// For the log, as the record came: the log makes it safe.
QString describeDownloadFailInfo(const kfabelresnetwork::DownloadFailInfo &info);

/// Turns a body, as it arrives, back into what its Content-Encoding stands for: none, "identity",
/// "gzip" or "deflate", with or without the zlib wrapper. Any other encoding fails.
class BodyDecoder
{
public:
    /// Takes pieces of the decoded body; false when a piece cannot be kept.
    using Sink = std::function<bool(const QByteArray &)>;

    explicit BodyDecoder(const QByteArray &encoding);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder &) = delete;
    BodyDecoder &operator=(const BodyDecoder &) = delete;

    /// Hands what `encoded` decodes to on to `sink` in bounded pieces, so that a small body that
    /// unpacks to much never stands in memory whole. False, from then on, when the encoding is
    /// unknown, the bytes are not of it or the sink has failed.
    bool decode(const QByteArray &encoded, const Sink &sink);
    /// False while an encoded body has not come to its end.
    bool isComplete() const;

private:
    enum Format { Identity, Gzip, Deflate, Unknown };
    enum State { Running, Ended, Failed };

    bool inflateInto(const QByteArray &encoded, const Sink &sink);

    Format m_format;
    State m_state = Running;
    QByteArray m_start; ///< Of a "deflate" body, until it tells which kind it is.
    std::unique_ptr<struct z_stream_s> m_stream;
};
