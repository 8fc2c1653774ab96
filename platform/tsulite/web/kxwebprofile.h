#pragma once

#include "tsulite/app/kaccountsdkproxy.h"

#include <QMap>
#include <QNetworkCookie>
#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>

class KxLocalUrlHandler;

/// What the views of one account share: the account's cookies and what the sites store, all in
/// memory, so nothing of it reaches the disk. Nothing is kept in an HTTP cache.
///
/// Each account has a profile of its own. When the account changes, every view leaves its document,
/// whose unload handlers run in the previous account's profile; then that profile goes, and with it
/// all that its sites have stored; then the views move to the next account's profile and load their
/// pages again. So nothing of one account reaches the next, and the change takes no longer with the
/// number of sites that the views have visited.
class KxWebProfile : public QWebEngineProfile
{
    Q_OBJECT

public:
    /// The current account's, made on first use, which starts Chromium. During a change it is the
    /// previous account's until every view has left its document.
    static KxWebProfile *instance();
    static void destroy();
    /// True while the views are leaving the previous account's profile.
    static bool isChangingAccount();
    ~KxWebProfile() override;

    /// Shared by the profiles of all accounts.
    KxLocalUrlHandler *localUrlHandler() const { return m_localUrlHandler; }

    /// Brings the cookies in line with the named services, or starts the change when the account
    /// is no longer the profile's.
    void updateAccountCookies();

private:
    using CookiesByOrigin = QMap<QString, QList<QNetworkCookie>>;

    explicit KxWebProfile(KxLocalUrlHandler *localUrlHandler);

    void confineCookies(const QStringList &origins);
    void retire();
    static void finishRetiringSoon(const QPointer<KxWebProfile> &profile);
    void finishRetiring();

    KxLocalUrlHandler *m_localUrlHandler;
    const kacctoutsdk::AccountIdentity m_identity; ///< Of the account that the profile is for.
    CookiesByOrigin m_accountCookies;
    bool m_isRetiring = false;
    QTimer m_leavingTimer; ///< Lets a page that never leaves hold nothing up.
};
