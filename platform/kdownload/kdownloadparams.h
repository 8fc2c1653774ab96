#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QNetworkRequest;
struct KHttpRequest;

/// QtNetwork would send line breaks in a header on to the server.
bool isSafeHeaderText(const QString &text);

/// What a download task is to fetch.
class KDownloadParams
{
public:
    /// Of a body kept in memory, unless the caller names another limit.
    static constexpr qint64 kDefaultMaxBodySize = 16 << 20;

    enum Operation { Post = 3, Put = 4, Get = 5 };
    enum Priority { Low = 0, Normal = 1, High = 2 };

    void setUrl(const QString &url) { m_url = url; }
    /// Without a save path the body stays in memory, for `KDownloadTask::getData`.
    void setSavePath(const QString &path) { m_savePath = path; }
    void setOperation(Operation operation) { m_operation = operation; }
    void setPriority(Priority priority) { m_priority = priority; }
    Priority priority() const { return m_priority; }
    void setHeader(const QString &name, const QString &value) { m_headers.insert(name, value); }
    void setUploadData(const QByteArray &data) { m_uploadData = data; }
    /// How long the transfer may go without progress.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    /// The most that a body kept in memory may come to once decoded; beyond it the download
    /// fails. A download with a save path keeps no body in memory and has no limit.
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }

    QString url() const { return m_url; }
    QString savePath() const { return m_savePath; }
    Operation operation() const { return m_operation; }
    QMap<QString, QString> headers() const { return m_headers; }
    QByteArray uploadData() const { return m_uploadData; }
    int timeout() const { return m_timeout; }
    qint64 maxBodySize() const { return m_maxBodySize; }

    /// Without the headers that are not safe.
    QNetworkRequest toRequest() const;
    /// The same for the download task's own transfer, which also asks for compressed bodies.
    KHttpRequest toHttpRequest() const;

private:
    QString m_url;
    QString m_savePath;
    Operation m_operation = Get;
    Priority m_priority = Normal;
    QMap<QString, QString> m_headers;
    QByteArray m_uploadData;
    int m_timeout = 60000;
    qint64 m_maxBodySize = kDefaultMaxBodySize;
};
