#pragma once

#include "kdownload/kdownloadmgr.h"

#include <QPointer>

#include <memory>
#include <optional>

class KHttpTransfer;
class QNetworkReply;

struct KDownloadErrorInfo
{
    int errorCode = 0; ///< A QNetworkReply::NetworkError, or -1 when the file could not be written.
    int httpStatus = 0;
    QString description;
    QString url;
};
Q_DECLARE_METATYPE(KDownloadErrorInfo)

/// True when a finished reply without an encoding ("identity" or an empty Content-Encoding counts
/// as none) has brought fewer bytes than it announced. Depending on when the connection breaks,
/// QtNetwork reports no error for that.
bool isCutShort(const QNetworkReply &reply, qint64 received);

/// One download. It ends with exactly one of `onSuccess` and `onError`, never from inside `run`,
/// and may be deleted from either. Deleting it earlier cancels it.
///
/// A file grows beside its save path, under that path plus ".fbltmp" or plus a number and
/// ".fbltmp" (of a name too long for that, the end that does not fit is left out), and replaces
/// the target in one step once the whole body is there: an answer in chunks up to its last chunk,
/// one with a length up to that length, an encoded one up to the end of its encoding. A 206 fails,
/// since no range is ever asked for.
class KDownloadTask : public QObject
{
    Q_OBJECT

public:
    explicit KDownloadTask(QObject *parent = nullptr);
    ~KDownloadTask() override;

    /// Takes over the download `id` of `manager`, or of the default manager.
    void attach(TASKID id, KDownloadMgr *manager = nullptr);
    void run();

    /// The body of a download without a save path, or the first 64 KiB of the body of a refusal.
    /// Nothing of a body that was larger than its limit.
    QByteArray getData() const { return m_data; }

signals:
    void onSuccess(TASKID id, const QString &savePath);
    void onError(TASKID id, KDownloadErrorInfo error);
    void onProgress(TASKID id, qint64 received, qint64 total);

private:
    class PartialFile;

    bool take(const QByteArray &piece);
    void finish();
    bool commitFile();
    /// With `data`, that stands for the body from then on.
    void fail(int errorCode, const QString &description,
              std::optional<QByteArray> data = std::nullopt);
    void failLater(int errorCode, const QString &description);
    int httpStatus() const;
    bool isSuccessStatus() const;

    TASKID m_id = 0;
    KDownloadParams m_params;
    QPointer<KDownloadMgr> m_manager;
    std::unique_ptr<PartialFile> m_partialFile; // Before the transfer, which writes into it.
    std::unique_ptr<KHttpTransfer> m_transfer;
    QString m_writeError;
    QByteArray m_data;
    qint64 m_received = 0;
    bool m_progressPending = false;
};
