#pragma once

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

/// Watches a page's request until its reply, an error or the time-out, whichever comes first. It
/// owns the reply, and aborts it when it is destroyed. A body beyond the limit for its type, as
/// received or after inflation, or a deflate body that does not inflate, is an error.
class KFabelCommonHttpAccess : public QObject
{
    Q_OBJECT

public:
    /// The callback and the type are only carried, for whoever answers the page.
    KFabelCommonHttpAccess(QNetworkReply *reply, QString callback, QString type, int timeoutMs);
    ~KFabelCommonHttpAccess() override;

    void setMethod(const QString &method) { m_method = method; }
    /// Starts the time-out.
    void start();

    const QString &callback() const { return m_callback; }
    const QString &type() const { return m_type; }
    const QString &method() const { return m_method; }
    const QString &url() const { return m_url; }
    const QByteArray &responseData() const { return m_response; }
    bool isTimeout() const { return m_timedOut; }
    bool hasError() const { return m_hasError; }
    QNetworkReply::NetworkError errorCode() const { return m_errorCode; }
    /// In milliseconds since 1970.
    qint64 startTime() const { return m_startTime; }
    qint64 elapsed() const { return m_elapsed; }
    /// What the reply holds that has not been read yet, in bytes.
    qint64 heldBytes() const;

    /// Takes deflate data with or without the zlib wrapper. False, with `out` left alone, for data
    /// that is damaged, is cut short or would give more than `limit` bytes.
    static bool inflateDeflate(const QByteArray &body, QByteArray &out, qint64 limit);

    /// Ends the request for what it carries, without keeping any of it.
    void failOnContent(QNetworkReply::NetworkError code);

signals:
    /// Comes exactly once.
    void done(KFabelCommonHttpAccess *access);

private slots:
    void onDone();
    void onError(QNetworkReply::NetworkError code);
    void onTimeout();

private:
    void disconnectSignals();
    void readResponse();
    void finish();

    QTimer m_timer;
    QPointer<QNetworkReply> m_reply;
    QString m_callback;
    QByteArray m_response;
    QString m_type;
    qint64 m_maxBodySize;
    bool m_timedOut = false;
    qint64 m_received = 0;
    bool m_hasError = false;
    bool m_finished = false;
    QNetworkReply::NetworkError m_errorCode = QNetworkReply::NoError;
    QString m_method = "get";
    qint64 m_startTime = 0;
    qint64 m_elapsed = 0;
    QString m_url;
};
