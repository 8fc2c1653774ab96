#pragma once

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QVariantMap>

#include <memory>

class KDownloadParams;
class QNetworkCookieJar;
class QWidget;

/// Puts cookies where a request will find them. The account's go only to the named services.
class IKFabelCookies
{
public:
    /// Adds the account's cookies to the request's "Cookie" header when the origin of `url`
    /// (scheme, host and port) is named.
    virtual void setRequestCookies(QNetworkRequest &request, const QString &method,
                                   const QString &url) = 0;
    /// Keeps the account's cookies out of the jar, which knows hosts but not ports or schemes.
    virtual void putAccountCookies(QNetworkCookieJar *jar, const QString &url) = 0;
    virtual void putCookieMap(QNetworkCookieJar *jar, const QVariantMap &cookies,
                              const QString &url) = 0;
    /// Takes the cookies of the map's "Cookie" header.
    virtual void putHeaderCookies(QNetworkCookieJar *jar, const QVariantMap &headers,
                                  const QString &url) = 0;
    virtual void setDownloadCookies(KDownloadParams *params, const QString &method,
                                    const QString &url) = 0;
    virtual QString methodName(QNetworkAccessManager::Operation operation) = 0;

protected:
    ~IKFabelCookies() = default;
};

/// The store's view of the account. Besides its usual keys, "account.ini" may hold "privileges" (a
/// list), "switching" (a login change is under way) and a group "products" (key = expiry, in
/// seconds since 1970).
class IKFabelAccountServices
{
public:
    virtual bool isLoggedIn() = 0;
    virtual bool isLoginChanging() = 0;
    virtual IKFabelCookies *cookies() = 0;
    /// `slot` is in the form of the SLOT macro.
    virtual void registerLoginInfoListener(QObject *receiver, const char *slot) = 0;
    virtual QStringList heldPrivileges(const QStringList &names) = 0;
    virtual QMap<QString, QDateTime> productExpiry() = 0;
    virtual QString userId() = 0;
    virtual void login(const QVariantMap &arguments) = 0;
    virtual void logout(const QVariantMap &arguments) = 0;

protected:
    ~IKFabelAccountServices() = default;
};

class IKFabelFontLicenseDialog
{
public:
    virtual ~IKFabelFontLicenseDialog() = default;
    /// Shows the dialog: 1 when the user accepts the licence, otherwise 0.
    virtual int result() = 0;
};

/// Its Qt properties are shared by all of the store's pages.
class IKFabelShellThemeStyleHelper : public QObject
{
public:
    using QObject::QObject;
};

/// The store core, from the export "GetIKFabelCoreLite" of "kfabelcorelite".
class IKFabelCoreLite
{
public:
    /// The configuration centre's value "fabel/<id>/<key>".
    virtual QVariant configValue(int id, const QString &key, const QVariant &defaultValue) = 0;
    virtual void openUnifyPayDialog(const QString &url, const QString &payModule, QWidget *host,
                                    QObject *jsObject, const QVariantMap &arguments) = 0;
    virtual IKFabelAccountServices *accountServices() = 0;
    virtual std::unique_ptr<IKFabelFontLicenseDialog>
    createFontLicenseDialog(QWidget *parent, const QString &resourceType) = 0;
    virtual IKFabelShellThemeStyleHelper *themeStyleHelper() = 0;

protected:
    ~IKFabelCoreLite() = default;
};
