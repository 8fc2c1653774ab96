// An upload is announced, sent and finished. It is kept as "upload-<id>" in the services' folder.

#include "online/account.h"
#include "online/services.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

namespace online {
namespace {

constexpr char kHub[] = "/vas-ai-hub/file-manager/v1/file";

Reply announceUpload(Drive &drive, const Request &request)
{
    Account::bySignature(request);
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    drive.putObject("upload/" + id, request.body());
    const QJsonObject headers{{"content-type", "application/octet-stream"},
                              {"x-amz-acl", "private"}};
    return Reply::ok(
        {{"data", QJsonObject{{"file_id", id},
                              {"upload_link", request.baseUrl() + kHub + "/content/" + id},
                              {"upload_headers", headers}}}});
}

Reply receiveUpload(Drive &drive, const Request &request)
{
    Account::bySignature(request);
    const QJsonObject announced =
        QJsonDocument::fromJson(drive.object("upload/" + request.part(1))).object();
    const qint64 size = announced["file_size"].toVariant().toLongLong();

    QSaveFile file(drive.filePath("upload-" + request.part(1)));
    QCryptographicHash md5(QCryptographicHash::Md5);
    const bool received =
        file.open(QIODevice::WriteOnly) && request.readBody([&](const QByteArray &chunk) {
            md5.addData(chunk);
            return file.pos() + chunk.size() <= size && file.write(chunk) == chunk.size();
        });
    if (!received || file.pos() != size || md5.result().toHex() != announced["file_md5"].toString()
        || !file.commit())
        throw Refusal{400, "contentMismatch", "The file is not the one that was announced."};
    return Reply::ok();
}

Reply finishUpload(Drive &drive, const Request &request)
{
    Account::bySignature(request);
    const QString id = request.json()["file_id"].toString();
    drive.object("upload/" + id);
    if (!QFile::exists(drive.filePath("upload-" + id)))
        throw Refusal{400, "notUploaded", "The file has not arrived."};
    return Reply::ok();
}

} // namespace

void addAiHubService(Router &router, Drive &drive)
{
    const std::string hub = kHub;
    router.post(hub + "/upload-link", on(drive, announceUpload));
    router.upload(hub + "/content/([0-9a-f]+)", on(drive, receiveUpload));
    router.post(hub + "/upload-finish", on(drive, finishUpload));
}

} // namespace online
