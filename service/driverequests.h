#pragma once

#include "service/servicereply.h"

#include <kdownload/kdownloadparams.h>

#include <QNetworkAccessManager>
#include <QVariantMap>

QString driveServiceUrl();
/// With a slash at its end; empty without a domain manager.
QString driveRootUrl();
QString plusServiceUrl();
QString privateGroupUrl();
QString companyPrivateGroupUrl(qint64 companyId);

// Ids come from pages and shortcuts, and must not steer a request that carries the account's
// cookies. These encode their arguments, and answer an empty address for an id that is empty, "."
// or "..". A request to the empty address sends nothing and fails from the event loop.
QString groupFilesUrl(const QString &groupId, const QString &offset, const QString &count);
QString newEmptyFileUrl(const QString &groupId);
QString moveFilesUrl(const QString &groupId);
QString groupFileUrl(const QString &groupId, const QString &fileId);
QString filePathUrl(const QString &groupId, const QString &fileId);
QString editorUrl(const QString &groupId, const QString &fileId);

/// What the drive answers for a name that it cannot take.
constexpr char kInvalidName[] = "invalidName";
/// Why the drive cannot take `name`, or nothing when it can. A blank name would leave the tab
/// without a title. A control character or a lone surrogate would arrive as another name, or as
/// one of another kind of diagram.
QString nameRefusal(const QString &name);

/// "User-Agent", "X-Requested-With" and "Origin".
QVariantMap driveHeaders();

// Downloads into memory, with those headers and the account's cookies.
KDownloadParams driveGetParams(const QString &url);
KDownloadParams drivePostParams(const QString &url, const QByteArray &form);

/// A request for `network`, whose jar gets the account's cookies. Unless `headers` names another,
/// its "Origin" is the drive; a PUT also carries "X-Requested-With".
QNetworkRequest driveRequest(QNetworkAccessManager &network,
                             QNetworkAccessManager::Operation operation, const QString &url,
                             QVariantMap headers = {});
