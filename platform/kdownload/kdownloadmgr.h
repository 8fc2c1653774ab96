#pragma once

#include "kdownload/kdownloadparams.h"

#include <QHash>
#include <QObject>

using TASKID = quint64;

/// Numbers the downloads.
class KDownloadMgr : public QObject
{
    Q_OBJECT

public:
    static KDownloadMgr *defaultInstance();

    /// The id, never 0, to which a `KDownloadTask` attaches.
    TASKID createTask(const KDownloadParams &params);

private:
    friend class KDownloadTask;
    explicit KDownloadMgr(QObject *parent);

    QHash<TASKID, KDownloadParams> m_unattached;
    TASKID m_lastId = 0;
};
