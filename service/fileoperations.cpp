// Renaming, moving and deleting a diagram.

#include "service/kvireosketcheryhelper.h"

#include "core/services/formencoding.h"
#include "core/services/reporting.h"
#include "core/services/shellqueries.h"
#include "service/driverequests.h"

#include <vireohost/services/kvireocloudsvrproxy.h>

#include <nubo_types.h>

#include <optional>

namespace {

/// The save dialog cannot close before an answer, so every request gets one in the end.
constexpr int kChangeTimeoutMs = 30000;
constexpr char kNewName[] = "newName";

struct Failure
{
    QString message;
    QString result;
};

/// Nothing when the operation has succeeded. A refusal by the service is logged.
std::optional<Failure> failureOf(QNetworkReply &reply, const QString &operation)
{
    const ServiceReply body(reply.readAll());
    if (!body.isObject())
        return Failure{KVireoSketcheryHelper::tr("network error!"), {}};
    if (httpStatus(reply) == kHttpOk && !body.refuses(Qt::CaseInsensitive))
        return std::nullopt;

    const QString message = body["msg"].toString();
    logError(kModuleTag, QString("%1 errCode:%2,errorMsg:%3")
                             .arg(operation, QString::number(httpStatus(reply)), message));
    return Failure{message, body["result"].toString()};
}

/// Written by hand, because QJsonDocument would round an id of more than 53 bits to another id.
QByteArray moveBody(const QString &groupId, const QString &targetGroupId,
                    const QString &targetParentId, const QString &fileId)
{
    return QString(R"({"fileids":[%1],"groupid":%2,"target_groupid":%3,"target_parentid":%4})")
        .arg(fileId.toLongLong())
        .arg(groupId.toLongLong())
        .arg(targetGroupId.toLongLong())
        .arg(targetParentId.toLongLong())
        .toUtf8();
}

QVariantMap jsonHeaders()
{
    return {{"Content-Type", "application/json"}};
}

QNetworkRequest changeRequest(QNetworkAccessManager &network,
                              QNetworkAccessManager::Operation operation, const QString &url,
                              const QVariantMap &headers = {})
{
    QNetworkRequest request = driveRequest(network, operation, url, headers);
    request.setTransferTimeout(kChangeTimeoutMs);
    return request;
}

} // namespace

/// A network manager for one request, which goes when its reply has been handled.
QNetworkAccessManager &KVireoSketcheryHelper::createNetwork(ReplyHandler handler,
                                                            const QString &fileId)
{
    auto *network = new QNetworkAccessManager(this);
    connect(network, &QNetworkAccessManager::finished, this, [=, this](QNetworkReply *reply) {
        (this->*handler)(reply, fileId);
        network->deleteLater();
    });
    return *network;
}

void KVireoSketcheryHelper::renameFile(const QString &groupId, const QString &fileId,
                                       const QString &name)
{
    if (const QString refusal = nameRefusal(name); !refusal.isEmpty()) {
        emit onRenameFailed(fileId, refusal, kInvalidName);
        return;
    }
    m_privateGroupId = groupId;
    if (!ensurePrivateGroup())
        return;
    auto &network = createNetwork(&KVireoSketcheryHelper::handleRenameReply, fileId);
    QNetworkReply *reply = network.put(
        changeRequest(network, QNetworkAccessManager::PutOperation, groupFileUrl(groupId, fileId)),
        formBody({{"groupid", groupId}, {"fileid", fileId}, {"fname", name}}));
    reply->setProperty(kNewName, name);
}

void KVireoSketcheryHelper::handleRenameReply(QNetworkReply *reply, const QString &fileId)
{
    if (const auto failure = failureOf(*reply, "rename")) {
        emit onRenameFailed(fileId, failure->message, failure->result);
        return;
    }
    // A tab that stays open on the diagram shows the name that it has now.
    emit updateSketcheryName(fileId, reply->property(kNewName).toString());
    emit onRenameSuccess(fileId, true);
}

void KVireoSketcheryHelper::moveFiles(const QString &groupId, const QString &targetGroupId,
                                      const QString &targetParentId, const QString &fileId)
{
    auto &network = createNetwork(&KVireoSketcheryHelper::handleMoveReply, fileId);
    network.post(changeRequest(network, QNetworkAccessManager::PostOperation, moveFilesUrl(groupId),
                               jsonHeaders()),
                 moveBody(groupId, targetGroupId, targetParentId, fileId));
}

void KVireoSketcheryHelper::handleMoveReply(QNetworkReply *reply, const QString &fileId)
{
    if (const auto failure = failureOf(*reply, "move file"))
        emit onMoveFileFailed(fileId, failure->message, failure->result);
    else
        emit onMoveFileToSuccess(fileId, true);
}

void KVireoSketcheryHelper::deleteFile(const QString &groupId, const QString &fileId)
{
    auto &network = createNetwork(&KVireoSketcheryHelper::handleDeleteReply, fileId);
    network.deleteResource(changeRequest(network, QNetworkAccessManager::DeleteOperation,
                                         groupFileUrl(groupId, fileId), jsonHeaders()));
}

void KVireoSketcheryHelper::handleDeleteReply(QNetworkReply *reply, const QString &fileId)
{
    if (const auto failure = failureOf(*reply, "delete"))
        emit onDeleteFileFailed(fileId, failure->message);
    else
        emit onDeleteFileSuccess(fileId, true);
}

void KVireoSketcheryHelper::deleteRoamingRecord(const QString &fileId)
{
    quelm::nubo::DelRoamingRecordArg record;
    record.fileId = fileId.toStdString();
    record.isDeleteFile = false;
    if (KVireoCloudSvrProxy *service = cloudSvrProxy())
        service->delRoamingFileRecord(record, nullptr, {});
}
