#include "kdownload/kdownloadparams.h"

#include <QNetworkRequest>

bool isSafeHeaderText(const QString &text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains(QChar::Null);
}

QNetworkRequest KDownloadParams::toRequest() const
{
    QNetworkRequest request(m_url);
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        if (isSafeHeaderText(it.key()) && isSafeHeaderText(it.value()))
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    if (m_operation == Post && !request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");

    // Cookies are the caller's alone, and must not follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         request.hasRawHeader("Cookie")
                             ? QNetworkRequest::SameOriginRedirectPolicy
                             : QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setPriority(m_priority == High ? QNetworkRequest::HighPriority
                                           : QNetworkRequest::NormalPriority);
    request.setTransferTimeout(m_timeout);
    return request;
}
