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

void KFabelCookies::setRequestCookies(QNetworkRequest &request, const QString & /*method*/,
                                      const QString &url)
{
    // QtNetwork would leave the jar's cookies out of a request that has a "Cookie" header.
    if (!request.hasRawHeader("Cookie"))
        return;
    const QByteArray header = kacctoutsdk::accountCookieHeader(url);
    if (!header.isEmpty())
        request.setRawHeader("Cookie", request.rawHeader("Cookie") + "; " + header);
}

void KFabelCookies::putAccountCookies(QNetworkCookieJar *jar, const QString &url)
{
    // A jar knows no ports, and may still hold the cookie of an account that has signed out.
    for (const QNetworkCookie &cookie : jar->cookiesForUrl(url)) {
        if (m_accountCookieNames.contains(cookie.name()))
            jar->deleteCookie(cookie);
    }
    const QList<QNetworkCookie> cookies = kacctoutsdk::accountCookies(url);
    for (const QNetworkCookie &cookie : cookies)
        m_accountCookieNames.insert(cookie.name());
    jar->setCookiesFromUrl(cookies, url);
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
