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

/// Puts the account's cookies for `url` into the jar and onto the request.
void attachAccountCookies(QNetworkCookieJar *jar, QNetworkRequest *request,
                          QNetworkAccessManager::Operation operation, const QString &url);

/// Puts the caller's cookies, and those of its headers, into the jar before the account's.
void attachRequestCookies(QNetworkCookieJar *jar, QNetworkRequest &request,
                          QNetworkAccessManager::Operation operation, const QVariantMap &cookies,
                          const QVariantMap &headers);
