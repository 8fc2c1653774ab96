#pragma once

#include <QFileSystemWatcher>
#include <QNetworkCookie>
#include <QObject>
#include <QVariantMap>

#include <memory>

namespace kacctoutsdk {

struct AccountInfo
{
    QString userId;
    QString nickname;
    QString email;
    QString companyId; ///< Empty or "0" for a personal account.
};

/// Who is signed in. A change of any of these is a change of the account, which everybody hears
/// of; nothing else is.
struct AccountIdentity
{
    bool loggedIn = false;
    QString userId;
    QString companyId; ///< Empty for a personal account, whichever way the file spells that.
    QString cookie;
    bool operator==(const AccountIdentity &) const = default;
};

/// The local account, which is "account.ini" in the profile.
class KAccount
{
public:
    bool isLoggedIn() const;
    /// Empty while signed out.
    AccountInfo info() const;
    /// As the file says now; empty but for `loggedIn` while signed out.
    AccountIdentity identity() const;
};

class IRequestSigner
{
public:
    virtual ~IRequestSigner() = default;
    virtual bool sign(const QString &method, const QString &url,
                      QMap<QString, QString> &headers) const = 0;
};

class ICookieSource
{
public:
    virtual ~ICookieSource() = default;
    /// Nothing while signed out, and nothing for an address outside the named services.
    virtual QList<QNetworkCookie> cookiesFor(const QString &url) const = 0;
};

class IAccountService
{
public:
    virtual ~IAccountService() = default;
    virtual const IRequestSigner *requestSigner() const = 0;
    virtual const ICookieSource *cookieSource() const = 0;
};

/// Signs the local account in and out, and tells when the account has changed, be it here or in
/// "account.ini" by another program.
class KAccountSdkProxy : public QObject
{
    Q_OBJECT

public:
    explicit KAccountSdkProxy(QObject *parent);
    ~KAccountSdkProxy() override;

    /// The current account has the empty name, and there is no other.
    const KAccount *getAccount(const QString &name) const;
    const IAccountService *getAccountService() const { return m_service.get(); }

    void login(const QVariantMap &arguments);
    void logout();

signals:
    /// Once for each change of the account's identity.
    void currentAccountChanged();

private:
    void setLoggedIn(bool loggedIn);
    void onAccountFileChanged();

    KAccount m_account;
    std::unique_ptr<IAccountService> m_service;
    AccountIdentity m_identity; ///< As the listeners last heard of it.
    QFileSystemWatcher m_watcher;
};

/// The account's cookies for an address, as far as the application has an account service.
QList<QNetworkCookie> accountCookies(const QUrl &url);
/// Those cookies as the value of a "Cookie" header.
QByteArray accountCookieHeader(const QUrl &url);
QByteArray cookieHeader(const QList<QNetworkCookie> &cookies);

} // namespace kacctoutsdk
