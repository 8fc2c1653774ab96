#pragma once

#include <QNetworkAccessManager>
#include <QVariantMap>

class KDownloadParams;

// The cookies come from the store core. Without it, requests go out with none.

/// Does nothing for an empty address.
void setDownloadUrlWithCookies(KDownloadParams *params, QNetworkAccessManager::Operation operation,
                               const QString &url);

/// Hands the account's cookies for `url` to reporting, for a request that another service makes.
void withholdAccountCookies(const QString &url);

/// Puts the jar's cookies for `url` onto the request and, when the origin of `url` is named, the
/// account's. The jar is not asked again, at a redirect either.
void attachAccountCookies(QNetworkCookieJar *jar, QNetworkRequest *request,
                          QNetworkAccessManager::Operation operation, const QString &url);

/// Puts the caller's cookies, and those of its headers, into the jar before the account's.
void attachRequestCookies(QNetworkCookieJar *jar, QNetworkRequest &request,
                          QNetworkAccessManager::Operation operation, const QVariantMap &cookies,
                          const QVariantMap &headers);
