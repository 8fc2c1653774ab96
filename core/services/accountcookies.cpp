/*
 * Puts the account's cookies onto downloads and network requests, and tells reporting which values
 * to withhold. The cookies are set twice, on the real target and on an empty one, so that the
 * account's own can be told from those that the caller or the jar brought. Requests with cookies
 * of their own go through the jar first, and the jar is then turned into one header.
 */
#include "core/services/accountcookies.h"

#include "core/services/reporting.h"
#include "core/services/storemodules.h"

#include <kdownload/kdownloadparams.h>
#include <tsulite/app/kaccountsdkproxy.h>

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace {

IKFabelCookies *cookieService()
{
    IKFabelAccountServices *services = getFabelAccountServices();
    return services ? services->cookies() : nullptr;
}

} // namespace

void setDownloadUrlWithCookies(KDownloadParams *params, QNetworkAccessManager::Operation operation,
                               const QString &url)
{
    if (!params || url.isEmpty())
        return;
    // The address is set before the service is looked up, so a download without the store core
    // still has one.
    params->setUrl(url);
    withholdAddressValuesInReports(url);
    if (IKFabelCookies *cookies = cookieService()) {
        cookies->setDownloadCookies(params, cookies->methodName(operation), url);
        // Starts empty, so its header holds just what the service adds, whatever `params` held
        // before.
        KDownloadParams account;
        cookies->setDownloadCookies(&account, cookies->methodName(operation), url);
        withholdAccountCookiesInReports(account.headers().value("Cookie"));
    }
    withholdCookiesInReports(params->headers().value("Cookie"));
}

void withholdAccountCookies(const QString &url)
{
    // Thrown away afterwards: filling it is what registers the cookies with reporting.
    KDownloadParams params;
    setDownloadUrlWithCookies(&params, QNetworkAccessManager::GetOperation, url);
}

void attachAccountCookies(QNetworkCookieJar *jar, QNetworkRequest *request,
                          QNetworkAccessManager::Operation operation, const QString &url)
{
    IKFabelCookies *cookies = jar && request && !url.isEmpty() ? cookieService() : nullptr;
    if (!cookies)
        return;
    withholdAddressValuesInReports(url);
    // Must come before the header is built, which reads the jar once.
    cookies->putAccountCookies(jar, url);
    // QtNetwork would put the jar's cookies in place of the header, and ask the jar again at each
    // redirect. The header takes them now, and a redirect keeps it.
    request->setRawHeader("Cookie", kacctoutsdk::cookieHeader(jar->cookiesForUrl(url)));
    request->setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    cookies->setRequestCookies(*request, cookies->methodName(operation), url);
    QNetworkRequest account;
    cookies->setRequestCookies(account, cookies->methodName(operation), url);
    withholdAccountCookiesInReports(account.rawHeader("Cookie"));
    // The header holds the jar's cookies too.
    withholdCookiesInReports(request->rawHeader("Cookie"));
    // A null value removes the header, so a request without cookies doesn't send an empty one.
    if (request->rawHeader("Cookie").isEmpty())
        request->setRawHeader("Cookie", QByteArray());
}

void attachRequestCookies(QNetworkCookieJar *jar, QNetworkRequest &request,
                          QNetworkAccessManager::Operation operation, const QVariantMap &cookies,
                          const QVariantMap &headers)
{
    IKFabelCookies *service = cookieService();
    if (!service)
        return;
    const QString url = request.url().toString(QUrl::FullyEncoded);
    // The jar has to be full before `attachAccountCookies` copies it into the header; a cookie
    // added later would not be sent.
    service->putCookieMap(jar, cookies, url);
    service->putHeaderCookies(jar, headers, url);
    attachAccountCookies(jar, &request, operation, url);
}
