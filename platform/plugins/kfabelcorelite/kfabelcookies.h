#pragma once

#include "kfabelcorelite/ikfabelcorelite.h"

#include <QSet>

class KFabelCookies final : public IKFabelCookies
{
public:
    void setRequestCookies(QNetworkRequest &request, const QString &method,
                           const QString &url) override;
    void putAccountCookies(QNetworkCookieJar *jar, const QString &url) override;
    void putCookieMap(QNetworkCookieJar *jar, const QVariantMap &cookies,
                      const QString &url) override;
    void putHeaderCookies(QNetworkCookieJar *jar, const QVariantMap &headers,
                          const QString &url) override;
    void setDownloadCookies(KDownloadParams *params, const QString &method,
                            const QString &url) override;
    QString methodName(QNetworkAccessManager::Operation operation) override;

private:
    QSet<QByteArray> m_accountCookieNames; ///< Of those that may have been put into a jar.
};
