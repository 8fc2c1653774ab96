#pragma once

#include <QTimer>
#include <QVariantMap>

namespace kfabelresnetwork {
struct DownloadFailInfo;
}

/// Keeps the signed-in user's encrypted session, which the diagram web application needs. It asks
/// for a new one on a timer and whenever the login changes. Keep the session out of every log.
class KEncryptedSessionMgr : public QObject
{
    Q_OBJECT

public:
    static KEncryptedSessionMgr *instance();

    // Both are false while nothing is known.
    bool getEncryptedSession(QString &session) const;
    bool getResponseData(QByteArray &data) const;

    /// Answers through one of the signals: at once while the last answer is fresh, and only once
    /// a login change has settled.
    void request();

signals:
    /// An answer without a session, that of an enterprise account, is a success too.
    void requestSuccess(const QByteArray &responseData);
    /// One key for each field of `kfabelresnetwork::DownloadFailInfo`.
    void requestFail(const QVariantMap &failure);
    /// The login has changed: every copy of the session held so far belongs to another user.
    void sessionForgotten();

private slots:
    void onLoginInfoChanged();

private:
    KEncryptedSessionMgr();

    void startRefreshTimer();
    void forgetSession();
    bool finishRequest();
    void onAnswer(const QString &session, const QByteArray &body);
    void onFailure(const kfabelresnetwork::DownloadFailInfo &failure);

    QString m_encryptedSession;
    QTimer m_refreshTimer;
    bool m_requesting = false;
    QByteArray m_responseData;
    bool m_requestOutdated = false; ///< The running request began before a login change.
    QTimer m_loginPollTimer;        ///< Runs while a login change is under way.
    bool m_refreshDue = false;      ///< The refresh timer has fired while a request ran.
};
