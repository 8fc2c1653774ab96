/*
 * Turns the settings of a download into a request, either for the task's own curl transfer or for
 * QtNetwork. Both forms leave out unsafe headers, give a POST a default content type and let a
 * caller's Cookie header narrow the redirects. The first also carries the upload body and a size
 * limit, which the second leaves to its user.
 */
#include "kdownload/kdownloadparams.h"

#include "kdownload/khttptransfer.h"

#include <QNetworkRequest>

bool isSafeHeaderText(const QString &text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains(QChar::Null);
}

KHttpRequest KDownloadParams::toHttpRequest() const
{
    KHttpRequest request;
    request.method = m_operation == Post ? "POST" : m_operation == Put ? "PUT" : "GET";
    request.url = QUrl(m_url);
    // The map's keys differ by case, header names do not: "content-type" set by the caller must
    // keep the default from being added as a second field.
    const auto has = [this](const char *name) {
        const auto it =
            std::find_if(m_headers.keyBegin(), m_headers.keyEnd(), [name](const QString &key) {
                return key.compare(name, Qt::CaseInsensitive) == 0;
            });
        return it != m_headers.keyEnd();
    };
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        if (isSafeHeaderText(it.key()) && isSafeHeaderText(it.value()))
            request.headers.append(qMakePair(it.key().toUtf8(), it.value().toUtf8()));
    }
    if (m_operation == Post && !has("Content-Type"))
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    // A caller who names an encoding, "identity" for one, keeps that choice.
    if (!has("Accept-Encoding"))
        request.headers.append(
            qMakePair(QByteArray("Accept-Encoding"), QByteArray("gzip, deflate")));
    if (m_operation != Get)
        request.body = m_uploadData;

    // Cookies are the caller's alone, and must not follow a redirect to another origin.
    request.redirects =
        has("Cookie") ? KHttpRequest::Redirects::SameOrigin : KHttpRequest::Redirects::NoLessSafe;
    // In milliseconds; with 0 or less the transfer sets no timers.
    request.stallTimeoutMs = m_timeout;
    // Here 0 means no limit: a body that goes to a file is not held in memory.
    request.maxBodySize = m_savePath.isEmpty() ? m_maxBodySize : 0;
    return request;
}

QNetworkRequest KDownloadParams::toRequest() const
{
    QNetworkRequest request(m_url);
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        if (isSafeHeaderText(it.key()) && isSafeHeaderText(it.value()))
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // QtNetwork compares header names without regard to case, so no lookup like the one above is
    // needed.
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
