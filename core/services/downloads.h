#pragma once

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/kfabelresnetworksdk.h>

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
    QObject::connect(task, &KDownloadTask::onSuccess, receiver, onSuccess);
    QObject::connect(task, &KDownloadTask::onError, receiver, onError);
    const TASKID id = KDownloadMgr::defaultInstance()->createTask(params);
    task->attach(id);
    task->run();
    return {id, task};
}

/// For the log: the addresses in it keep no query values.
QString describeDownloadFailInfo(const kfabelresnetwork::DownloadFailInfo &info);
