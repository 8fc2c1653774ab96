#include "online/account.h"
#include "online/rendering.h"
#include "online/services.h"

#include <zeb/settings.h>

#include <QCryptographicHash>
#include <QUrl>
#include <QUuid>

namespace online {
namespace {

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

Reply generateThumbnail(Drive &drive, const Request &request)
{
    const QJsonObject body = request.json();
    QStringList fields;
    for (const QString &key : body.toVariantMap().keys())
        fields << key + '=' + body[key].toString();
    if (request.header("authorization")
        != zeb::secret("appId") + ':' + hmacHex(zeb::secret("appSecret"), fields.join('&')))
        throw Refusal{401, "invalidSignature", "The request is not signed correctly."};

    const Account account = Account::bySession(body["encrypted_session"].toString());
    const Entry entry = drive.diagram(account, body["file_id"].toString().toLongLong());
    return Reply::file(".png", drawThumbnail(entry.text, entry.isMindMap()));
}

void checkOwner(const Request &request)
{
    if (Account::byCookie(request).userId != request.part(1))
        throw Refusal{403, "accessDenied", "These objects belong to someone else."};
}

Reply storeObject(Drive &drive, const Request &request)
{
    checkOwner(request);
    const QString name = QUuid::createUuid().toString(QUuid::Id128) + ".png";
    drive.putObject(request.path() + '/' + name, request.body());
    return Reply::ok({{"name", name}});
}

Reply serveObject(Drive &drive, const Request &request)
{
    checkOwner(request);
    return Reply::file(".png", drive.object(request.path()));
}

Reply postPreviewData(Drive &drive, const Request &request)
{
    const QByteArray token = md5Hex(md5Hex(zeb::secret("previewTokenSalt").toUtf8()).mid(2, 16));
    if (request.header("token") != token || request.header("appid") != "sketchery")
        throw Refusal{401, "invalidToken", "The token is wrong."};

    const QJsonObject body = request.json();
    const Entry entry =
        drive.diagram(Account::byCookie(request), body["file_id"].toString().toLongLong());
    // Only the path is kept, since our port changes with each start.
    const QString path = QUrl(body["data"].toString()).path();
    drive.object(path);
    drive.setPreview(entry.id, path);
    return Reply::ok();
}

} // namespace

void addPreviewService(Router &router, Drive &drive)
{
    const std::string objects = "/quelm-fabel-collection/sketchery/preview/([^/]+)";
    router.post("/chart_image/thumb", on(drive, generateThumbnail));
    router.put(objects, on(drive, storeObject));
    router.get(objects + "/[^/]+", on(drive, serveObject));
    router.post("/proxy/sketchery/popup/v1/data", on(drive, postPreviewData));
}

} // namespace online
