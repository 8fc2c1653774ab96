#pragma once

#include <QMap>
#include <QNetworkCookie>
#include <QWebEngineProfile>

class KxLocalUrlHandler;

/// What all views share: the local pages and the account's cookies. It keeps
/// everything in memory, so no cookie reaches the disk.
class KxWebProfile : public QWebEngineProfile
{
    Q_OBJECT

public:
    /// Made on first use, which starts Chromium.
    static KxWebProfile *instance();
    static void destroy();

    KxLocalUrlHandler *localUrlHandler() const { return m_localUrlHandler; }

    /// Brings the cookies in line with the account and the named services.
    void updateAccountCookies();

private:
    using CookiesByOrigin = QMap<QString, QList<QNetworkCookie>>;

    KxWebProfile();

    void confineCookies(const QStringList &origins);

    KxLocalUrlHandler *m_localUrlHandler;
    CookiesByOrigin m_accountCookies;
};
