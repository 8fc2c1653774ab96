#pragma once

#include <QMap>
#include <QNetworkCookie>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWebEngineProfile>

#include <functional>

class QWebEnginePage;

class KxLocalUrlHandler;

/// What all views share: the local pages, the account's cookies and what the sites store. It
/// keeps everything in memory, so no cookie reaches the disk.
///
/// When the account changes, the cookies go, and with them all that the sites have stored: their
/// local storage, databases, caches and service workers. No view loads a page until that is done.
/// Nothing is kept in an HTTP cache.
class KxWebProfile : public QWebEngineProfile
{
    Q_OBJECT

public:
    /// Made on first use, which starts Chromium.
    static KxWebProfile *instance();
    static void destroy();
    ~KxWebProfile() override;

    KxLocalUrlHandler *localUrlHandler() const { return m_localUrlHandler; }

    /// Brings the cookies in line with the account and the named services.
    void updateAccountCookies();

    /// Runs `action` once the site data of the previous account is gone: at once when none is
    /// being cleared. Nothing runs for a receiver that is gone by then.
    void whenSiteDataCleared(QObject *receiver, std::function<void()> action);

private:
    using CookiesByOrigin = QMap<QString, QList<QNetworkCookie>>;

    KxWebProfile();

    void confineCookies(const QStringList &origins);
    void clearSiteData();
    void clearNextOrigin();

    KxLocalUrlHandler *m_localUrlHandler;
    CookiesByOrigin m_accountCookies;
    QSet<QString> m_siteOrigins; ///< Of every document that has been loaded.
    QStringList m_originsToClear;
    QString m_clearingOrigin;
    QWebEnginePage *m_clearingPage = nullptr; ///< Made when it is first needed.
    QTimer m_clearingTimer;                   ///< Lets a page that never answers hold nothing up.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_waitingActions;
};
