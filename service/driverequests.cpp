#include "service/driverequests.h"

#include "core/services/accountcookies.h"
#include "core/services/formencoding.h"
#include "core/services/serviceurls.h"

#include <tsulite/app/kcoreapplication.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr char kUserAgent[] = "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, "
                              "like Gecko) Chrome/66.0.3359.139 Safari/537.36";

/// Encoding cannot save the dots: QUrl would decode them again.
bool isUsableId(const QString &id)
{
    return !id.isEmpty() && id != "." && id != "..";
}

template<class... Ids>
QString urlWithIds(const QString &pattern, const Ids &...ids)
{
    if (!(isUsableId(ids) && ...))
        return {};
    return driveServiceUrl() + pattern.arg(percentEncoded(ids)...);
}

/// Blanks and invisible format characters alone, once the extension is set aside, as in
/// "   .skm". An empty name is one not given, which the drive judges.
bool isBlankName(const QString &name)
{
    const QString stem = name.left(name.lastIndexOf('.'));
    return !name.isEmpty() && std::ranges::all_of(stem, [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Format;
    });
}

KDownloadParams driveParams(QNetworkAccessManager::Operation operation, const QString &url)
{
    KDownloadParams params;
    setDownloadUrlWithCookies(&params, operation, url);
    params.setPriority(KDownloadParams::High);
    const QVariantMap headers = driveHeaders();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        params.setHeader(it.key(), it.value().toString());
    return params;
}

} // namespace

QString driveServiceUrl()
{
    return serviceDomainUrl("drive");
}

QString driveRootUrl()
{
    const KCoreApplication *app = KCoreApplication::instance();
    return app && app->getDomainMgr() ? driveServiceUrl() + '/' : QString();
}

QString plusServiceUrl()
{
    return serviceDomainUrl("plussvr");
}

QString privateGroupUrl()
{
    return driveServiceUrl() + "/api/groups/private";
}

QString companyPrivateGroupUrl(qint64 companyId)
{
    // The service answers at this address, two slashes and all.
    return serviceDomainUrl("plus")
           + QString("//groups/v1/companies/%1/users/self/groups/private").arg(companyId);
}

QString groupFilesUrl(const QString &groupId, const QString &offset, const QString &count)
{
    const QString url = urlWithIds("/api/v3/groups/%1/files?groupid=%1", groupId);
    return url.isEmpty() ? url : url + '&' + formBody({{"offset", offset}, {"count", count}});
}

QString newEmptyFileUrl(const QString &groupId)
{
    return urlWithIds("/api/v3/groups/%1/files/new_empty", groupId);
}

QString moveFilesUrl(const QString &groupId)
{
    return urlWithIds("/api/v3/groups/%1/files/batch/move", groupId);
}

QString groupFileUrl(const QString &groupId, const QString &fileId)
{
    return urlWithIds("/api/v3/groups/%1/files/%2", groupId, fileId);
}

QString filePathUrl(const QString &groupId, const QString &fileId)
{
    return urlWithIds("/api/v3/groups/%1/files/%2/path", groupId, fileId);
}

QString editorUrl(const QString &groupId, const QString &fileId)
{
    return urlWithIds("/api/v3/editor/sketchery/%2?groupid=%1", groupId, fileId);
}

QString nameRefusal(const QString &name)
{
    if (isBlankName(name))
        return QCoreApplication::translate("KVireoSketcheryHelper", "This name cannot be used.");
    if (std::ranges::any_of(name, [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QCoreApplication::translate("KVireoSketcheryHelper",
                                           "A name cannot hold control characters.");
    if (!name.isValidUtf16())
        return QCoreApplication::translate("KVireoSketcheryHelper", "This name is not valid text.");
    return {};
}

QVariantMap driveHeaders()
{
    return {{"User-Agent", kUserAgent},
            {"X-Requested-With", "XMLHttpRequest"},
            {"Origin", driveServiceUrl()}};
}

KDownloadParams driveGetParams(const QString &url)
{
    KDownloadParams params = driveParams(QNetworkAccessManager::GetOperation, url);
    params.setOperation(KDownloadParams::Get);
    return params;
}

KDownloadParams drivePostParams(const QString &url, const QByteArray &form)
{
    KDownloadParams params = driveParams(QNetworkAccessManager::PostOperation, url);
    params.setOperation(KDownloadParams::Post);
    params.setUploadData(form);
    return params;
}

QNetworkRequest driveRequest(QNetworkAccessManager &network,
                             QNetworkAccessManager::Operation operation, const QString &url,
                             QVariantMap headers)
{
    if (!headers.contains("Origin"))
        headers.insert("Origin", driveServiceUrl());
    if (operation == QNetworkAccessManager::PutOperation)
        headers.insert("X-Requested-With", "XMLHttpRequest");

    QNetworkRequest request{QUrl(url)};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    attachRequestCookies(network.cookieJar(), request, operation, {}, headers);
    return request;
}
