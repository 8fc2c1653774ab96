/*
 * Hands out download ids and keeps each one's params until a task attaches and takes them.
 */
#include "kdownload/kdownloadmgr.h"

#include <QCoreApplication>
#include <QPointer>

KDownloadMgr::KDownloadMgr(QObject *parent)
    : QObject(parent)
{
}

KDownloadMgr *KDownloadMgr::defaultInstance()
{
    static QPointer<KDownloadMgr> manager;
    if (!manager)
        manager = new KDownloadMgr(QCoreApplication::instance());
    return manager;
}

TASKID KDownloadMgr::createTask(const KDownloadParams &params)
{
    // Raised before use, so the first id is 1.
    m_unattached.insert(++m_lastId, params);
    return m_lastId;
}
