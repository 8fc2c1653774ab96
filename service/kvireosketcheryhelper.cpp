// Looking diagrams up: their editor address, their name and their folder.

#include "service/kvireosketcheryhelper.h"

#include "core/services/downloads.h"
#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "service/driverequests.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kloginservice.h>
#include <zeb/settings.h>

#include <QDir>
#include <QJsonArray>

namespace {

/// Null when the id is not among `tasks`.
std::unique_ptr<KDownloadTask> takeTask(QMap<TASKID, KDownloadTask *> &tasks, TASKID id)
{
    return std::unique_ptr<KDownloadTask>(tasks.take(id));
}

bool isOk(const ServiceReply &answer)
{
    return answer["result"] == "ok";
}

QString folderPath(const ServiceReply &answer)
{
    QString path = answer["group_name"].toString();
    const QJsonArray folders = answer["path"].toArray();
    for (const QJsonValue &folder : folders)
        path += QDir::separator() + folder["folder_name"].toString();
    return path;
}

} // namespace

KVireoSketcheryHelper::KVireoSketcheryHelper()
{
    const KCoreApplication *app = KCoreApplication::instance();
    if (const KLoginService *login = app ? app->loginService() : nullptr) {
        connect(login, &KLoginService::userInfoChange, this,
                &KVireoSketcheryHelper::onUserInfoChange);
    }
}

KVireoSketcheryHelper *KVireoSketcheryHelper::instance()
{
    static KVireoSketcheryHelper helper;
    return &helper;
}

void KVireoSketcheryHelper::requestEditorUrl(const QString &groupId, const QString &fileId)
{
    if (useGroupOrWait(groupId, fileId, &KVireoSketcheryHelper::requestEditorUrl))
        m_taskFileIds.insert(startTask(m_editorUrlTasks, editorUrl(groupId, fileId)), fileId);
}

void KVireoSketcheryHelper::requestFileName(const QString &groupId, const QString &fileId)
{
    if (useGroupOrWait(groupId, fileId, &KVireoSketcheryHelper::requestFileName))
        m_taskFileIds.insert(startTask(m_fileNameTasks, groupFileUrl(groupId, fileId)), fileId);
}

void KVireoSketcheryHelper::requestFilePath(const QString &groupId, const QString &fileId)
{
    if (useGroupOrWait(groupId, fileId, &KVireoSketcheryHelper::requestFilePath))
        m_taskFileIds.insert(startTask(m_pathTasks, filePathUrl(groupId, fileId)), fileId);
}

bool KVireoSketcheryHelper::useGroupOrWait(const QString &groupId, const QString &fileId,
                                           Request request)
{
    m_privateGroupId = groupId;
    if (!m_privateGroupId.isEmpty())
        return true;
    m_waitingCalls.insert(fileId, {request, lookUpPrivateGroup()});
    return false;
}

/// True when the group id is known. Otherwise asks for it.
bool KVireoSketcheryHelper::ensurePrivateGroup()
{
    if (!m_privateGroupId.isEmpty())
        return true;
    lookUpPrivateGroup();
    return false;
}

TASKID KVireoSketcheryHelper::lookUpPrivateGroup()
{
    return startTask(m_privateGroupTasks, privateGroupUrl());
}

TASKID KVireoSketcheryHelper::startTask(Tasks &tasks, const QString &url)
{
    const auto [id, task] =
        startDownloadTask(driveGetParams(url), this, &KVireoSketcheryHelper::onFinished,
                          &KVireoSketcheryHelper::onTaskError);
    task->setProperty("url", url);
    tasks.insert(id, task);
    m_taskAccounts.insert(id, {});
    return id;
}

/// False, and the task gone, when it was started for an earlier account.
bool KVireoSketcheryHelper::endTaskOfEarlierAccount(TASKID id)
{
    if (m_taskAccounts.take(id).isCurrent())
        return false;
    logWorkOfEarlierAccount(QString("the drive's task %1").arg(id));
    m_taskFileIds.remove(id);
    if (m_privateGroupTasks.contains(id))
        endCallsWaitingFor(id); // They are the earlier account's too, and nobody hears of them.
    for (Tasks *tasks : {&m_pathTasks, &m_fileNameTasks, &m_privateGroupTasks, &m_editorUrlTasks})
        delete tasks->take(id);
    return true;
}

void KVireoSketcheryHelper::onFinished(TASKID id, const QString & /*body*/)
{
    if (endTaskOfEarlierAccount(id))
        return;
    const QString fileId = m_taskFileIds.take(id);
    if (const auto groupTask = takeTask(m_privateGroupTasks, id)) {
        if (!handlePrivateGroup(ServiceReply(groupTask->getData())))
            endCallsWaitingFor(id);
    } else if (const auto pathTask = takeTask(m_pathTasks, id)) {
        if (const ServiceReply answer(pathTask->getData()); isOk(answer))
            emit updateSketcherySrc(fileId, folderPath(answer));
    } else if (const auto nameTask = takeTask(m_fileNameTasks, id)) {
        if (const ServiceReply answer(nameTask->getData()); answer.isObject())
            emit updateSketcheryName(fileId, answer["fname"].toString());
    } else if (const auto urlTask = takeTask(m_editorUrlTasks, id)) {
        if (const ServiceReply answer(urlTask->getData()); isOk(answer))
            emit updateSketcheryUrl(fileId, answer["url"].toString());
        else // Otherwise the page would be loading for ever.
            emit updateSketcheryUrlFailed(fileId);
    }
}

/// False when the answer names no group.
bool KVireoSketcheryHelper::handlePrivateGroup(const ServiceReply &answer)
{
    const QString groupId = answer["group"]["groupid"].toString();
    if (!isOk(answer) || groupId.isEmpty())
        return false;
    m_privateGroupId = groupId;
    const QMultiMap<QString, WaitingCall> calls = std::exchange(m_waitingCalls, {});
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        if (it->account.isCurrent())
            (this->*it->request)(groupId, it.key());
    }
    return true;
}

/// The calls that have started a lookup which found no group end with it. A page that waits for
/// its editor shows its error page; a tab keeps the title that it has. The calls that wait for
/// other lookups wait on, and the next call looks again.
void KVireoSketcheryHelper::endCallsWaitingFor(TASKID lookup)
{
    QStringList withoutEditor;
    for (auto it = m_waitingCalls.begin(); it != m_waitingCalls.end();) {
        if (it->lookup != lookup) {
            ++it;
            continue;
        }
        if (it->request == &KVireoSketcheryHelper::requestEditorUrl && it->account.isCurrent())
            withoutEditor << it.key();
        it = m_waitingCalls.erase(it);
    }
    for (const QString &fileId : std::as_const(withoutEditor))
        emit updateSketcheryUrlFailed(fileId);
}

void KVireoSketcheryHelper::onTaskError(TASKID id, const KDownloadErrorInfo & /*info*/)
{
    if (endTaskOfEarlierAccount(id))
        return;
    const QString fileId = m_taskFileIds.take(id);
    for (Tasks *tasks : {&m_pathTasks, &m_fileNameTasks})
        delete tasks->take(id);

    if (takeTask(m_privateGroupTasks, id)) {
        reportNetworkError({}, {});
        endCallsWaitingFor(id);
    } else if (const auto task = takeTask(m_editorUrlTasks, id)) {
        emit updateSketcheryUrlFailed(fileId);
        reportNetworkError(task->property("url").toString(), QString::fromUtf8(task->getData()));
    } else {
        reportNetworkError({}, {});
    }
}

void KVireoSketcheryHelper::error(QNetworkReply::NetworkError /*code*/)
{
    // A reply is judged when it has finished.
}

void KVireoSketcheryHelper::onUserInfoChange(int /*state*/)
{
    m_privateGroupId.clear();
    for (auto it = m_waitingCalls.begin(); it != m_waitingCalls.end();)
        it = it->account.isCurrent() ? std::next(it) : m_waitingCalls.erase(it);

    // A lookup that is under way would bring the previous user's group.
    const Tasks outdated = std::exchange(m_privateGroupTasks, {});
    for (auto it = outdated.begin(); it != outdated.end(); ++it) {
        m_taskAccounts.remove(it.key());
        delete it.value();
    }
    if (!outdated.isEmpty() && !m_waitingCalls.isEmpty()) {
        const TASKID lookup = lookUpPrivateGroup();
        for (WaitingCall &call : m_waitingCalls)
            call.lookup = lookup;
    }
}

QString KVireoSketcheryHelper::applyDebugEditUrl(const QString &url)
{
    VCFGPluginsSettings settings(false);
    settings.beginGroup(getModuleName());
    const QString setting = settings.value("debug/edit_url").toString();
    if (setting.isEmpty())
        return url;

    QUrl debugUrl(setting);
    debugUrl.setQuery(QUrl(url).query());
    return debugUrl.toString();
}
