#include "kfabelcorelite/kfabelcookies.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/kaccountsdkproxy.h>

#include <QNetworkCookieJar>

namespace {

void putCookie(QNetworkCookieJar *jar, const QString &name, const QString &value, const QUrl &url)
{
    if (!name.isEmpty() && isSafeHeaderText(name) && isSafeHeaderText(value))
        jar->setCookiesFromUrl({QNetworkCookie(name.toUtf8(), value.toUtf8())}, url);
}

} // namespace

// A jar tells origins apart by their host alone, and would hand the account's cookies to any port
// and either scheme. So they never go into one: each request, and each of its redirects, is given
// them by `setRequestCookies` alone, when its own origin is named.
void KFabelCookies::setRequestCookies(QNetworkRequest &request, const QString & /*method*/,
                                      const QString &url)
{
    const QList<QNetworkCookie> account = kacctoutsdk::accountCookies(url);
    if (account.isEmpty())
        return;
    QByteArrayList pairs;
    for (const QNetworkCookie &cookie : account)
        m_accountCookieNames.insert(cookie.name());
    for (const QByteArray &pair : request.rawHeader("Cookie").split(';')) {
        const QByteArray trimmed = pair.trimmed();
        if (!trimmed.isEmpty()
            && !m_accountCookieNames.contains(trimmed.left(trimmed.indexOf('='))))
            pairs << trimmed;
    }
    request.setRawHeader("Cookie", (pairs << kacctoutsdk::cookieHeader(account)).join("; "));
}

void KFabelCookies::putAccountCookies(QNetworkCookieJar *jar, const QString &url)
{
    // Only takes out those that a server has set, or that an account that has signed out left.
    for (const QNetworkCookie &cookie : jar->cookiesForUrl(url)) {
        if (m_accountCookieNames.contains(cookie.name()))
            jar->deleteCookie(cookie);
    }
}

void KFabelCookies::putCookieMap(QNetworkCookieJar *jar, const QVariantMap &cookies,
                                 const QString &url)
{
    for (auto it = cookies.begin(); it != cookies.end(); ++it)
        putCookie(jar, it.key(), it.value().toString(), url);
}

void KFabelCookies::putHeaderCookies(QNetworkCookieJar *jar, const QVariantMap &headers,
                                     const QString &url)
{
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        const QString header = it.value().toString();
        if (it.key().compare("Cookie", Qt::CaseInsensitive) != 0 || !isSafeHeaderText(header))
            continue;
        for (const QString &pair : header.split(';'))
            putCookie(jar, pair.section('=', 0, 0).trimmed(), pair.section('=', 1).trimmed(), url);
    }
}

void KFabelCookies::setDownloadCookies(KDownloadParams *params, const QString & /*method*/,
                                       const QString &url)
{
    const QByteArray header = kacctoutsdk::accountCookieHeader(url);
    if (!header.isEmpty())
        params->setHeader("Cookie", header);
}

QString KFabelCookies::methodName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    default:
        return {};
    }
}
