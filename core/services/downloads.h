#pragma once

#include "core/services/reporting.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/kfabelresnetworksdk.h>

#include <QNetworkReply>

struct RunningDownload
{
    TASKID id = 0;
    KDownloadTask *task = nullptr;
};

/// Starts a download as a child of `receiver`. Neither slot runs before this returns.
template<class Receiver, class OnSuccess, class OnError>
RunningDownload startDownloadTask(const KDownloadParams &params, Receiver *receiver,
                                  OnSuccess onSuccess, OnError onError)
{
    auto *task = new KDownloadTask(receiver);
    withholdAddressValuesInReports(params.url(), task);
    QObject::connect(task, &KDownloadTask::onSuccess, receiver, onSuccess);
    QObject::connect(task, &KDownloadTask::onError, receiver, onError);
    const TASKID id = KDownloadMgr::defaultInstance()->createTask(params);
    task->attach(id);
    task->run();
    return {id, task};
}

/// True when a finished reply has brought fewer bytes than it announced. Depending on when the
/// connection breaks, QtNetwork reports no error for that. An encoded body is left to its decoder,
/// which knows where it ends; "identity", or an empty Content-Encoding, is no encoding.
bool isTruncated(const QNetworkReply &reply, qint64 received);

/// For the log, as the record came: the log makes it safe.
QString describeDownloadFailInfo(const kfabelresnetwork::DownloadFailInfo &info);
