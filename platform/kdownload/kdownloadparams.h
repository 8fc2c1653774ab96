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

    QString url() const { return m_url; }
    QString savePath() const { return m_savePath; }
    Operation operation() const { return m_operation; }
    QMap<QString, QString> headers() const { return m_headers; }
    QByteArray uploadData() const { return m_uploadData; }
    int timeout() const { return m_timeout; }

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
};
