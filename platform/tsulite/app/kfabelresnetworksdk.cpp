#include "tsulite/app/kfabelresnetworksdk.h"

#include "tsulite/app/pendingwork.h"

#include <kdownload/kdownloadtask.h>

#include <QDir>

using namespace kfabelresnetwork;

DownloadFailInfo kfabelresnetwork::toFailInfo(const KDownloadTask &task,
                                              const KDownloadErrorInfo &error)
{
    return {.description = error.description,
            .httpStatusCode = error.httpStatus,
            .url = error.url,
            .content = error.httpStatus / 100 == 2 ? QByteArray() : task.getData(),
            .errorMsg = error.description,
            .errorCode = error.errorCode,
            .sdkErrorCode = error.errorCode};
}

QString KFabelResNetworkSDK::startDownload(const DownloadArgs &args, Success onSuccess,
                                           Progress onProgress, Failure onFailure)
{
    QDir().mkpath(QFileInfo(args.savePath).absolutePath());
    KDownloadParams params;
    params.setUrl(args.urls.value(0));
    params.setSavePath(args.savePath);
    params.setPriority(args.priority > 1 ? KDownloadParams::High : KDownloadParams::Normal);

    const TASKID id = KDownloadMgr::defaultInstance()->createTask(params);
    QString taskId = QString("download-%1").arg(id);
    auto *task = new KDownloadTask(tsulite::pendingWork());
    task->setObjectName(taskId);

    QObject::connect(task, &KDownloadTask::onProgress, [=](TASKID, qint64 received, qint64 total) {
        if (onProgress && total > 0)
            onProgress(taskId, int(received * 100 / total));
    });
    QObject::connect(task, &KDownloadTask::onSuccess, [=](TASKID, const QString &path) {
        task->deleteLater();
        if (onSuccess)
            onSuccess(taskId, {path});
    });
    QObject::connect(task, &KDownloadTask::onError, [=](TASKID, const KDownloadErrorInfo &error) {
        task->deleteLater();
        if (onFailure)
            onFailure(taskId, toFailInfo(*task, error));
    });
    task->attach(id);
    task->run();
    return taskId;
}

void KFabelResNetworkSDK::cancelDownload(const QString &taskId)
{
    if (!taskId.isEmpty())
        delete tsulite::pendingWork()->findChild<KDownloadTask *>(taskId);
}
