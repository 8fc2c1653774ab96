/*
 * Connects the script bridge to the account, session and network services, and leads each ended
 * download task back to the request behind it. startTask() files the details under the task id;
 * onFinished() and onTaskError() take them out through endTask() and compare the id with those of
 * the special requests. What matches none of them is a plain download or a diagram that replaces a
 * file. The account is checked first, so that results fetched for an earlier user are dropped.
 */
#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "bridge/whitelist.h"
#include "core/pages/kvireosketcherypage.h"
#include "core/services/account.h"
#include "core/services/downloads.h"
#include "core/services/reporting.h"
#include "service/kencryptedsessionmgr.h"
#include "storelib/plugins/kfabeljsutilhandler.h"

#include <kdownload/khttptransfer.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/script/kxjsapieventhandler.h>
#include <zeb/product.h>

#include <QSettings>

KVireoSketcheryAPI::KVireoSketcheryAPI(KxWebViewContainer *container, KVireoSketcheryPage *page,
                                       const QString &groupId, const QString &parentId)
    : KVireoCommonJSAPI(container)
    , m_page(page)
    , m_parentId(parentId)
    , m_group{groupId}
    , m_settings(std::make_unique<QSettings>(zeb::organization(), zeb::productName()))
{
    // Groups nest, so the folder for "flow" lies under 6.0, then plugins, then the module tag.
    for (const char *group : {"6.0", "plugins", kModuleTag})
        m_settings->beginGroup(group);

    // onFinished() has three overloads, for a reply, a download task and an export, so the one
    // meant must be named.
    connect(&m_network, &QNetworkAccessManager::finished, this,
            qOverload<QNetworkReply *>(&KVireoSketcheryAPI::onFinished));
    if (const kacctoutsdk::KAccountSdkProxy *sdk = accountSdk()) {
        connect(sdk, &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &KVireoSketcheryAPI::onLoginStatusChanged);
    }
    const KEncryptedSessionMgr *sessions = KEncryptedSessionMgr::instance();
    connect(sessions, &KEncryptedSessionMgr::requestSuccess, this,
            &KVireoSketcheryAPI::onReqEncryptedSessionSuccess);
    connect(sessions, &KEncryptedSessionMgr::requestFail, this,
            &KVireoSketcheryAPI::onReqEncryptedSessionFail);
    connect(sessions, &KEncryptedSessionMgr::sessionForgotten, this,
            &KVireoSketcheryAPI::onSessionForgotten);

    loadUploadNetwork();
}

KVireoSketcheryAPI::~KVireoSketcheryAPI()
{
    closeAISettingWidget();
    // Members are destroyed after this body, and replies that end with m_network could still
    // signal. Disconnecting first keeps onFinished() from running on a half-destroyed bridge.
    m_network.disconnect(this);
    closeDownloadReply();
}

void KVireoSketcheryAPI::initHandlers()
{
    KVireoCommonJSAPI::initHandlers();
    setHandler("fabel.util", new KFabelJsUtilHandler(this, this));
}

bool KVireoSketcheryAPI::handleMethod(const QString &name, KxWebViewJSContext &context,
                                      bool isAsync)
{
    // The name is checked first, and a refused call never reaches the dispatch of the base class.
    return admitScriptCall(name) && KVireoCommonJSAPI::handleMethod(name, context, isAsync);
}

void KVireoSketcheryAPI::registPushHandler(KxWebViewJSContext &context)
{
    if (KxJSApiEventHandler *hub = eventHandler())
        hub->addEventListener(textArg(context, "eventName"), textArg(context, "handler"), false);
}

void KVireoSketcheryAPI::onVireoNewDocsTabClicked()
{
    pushEvent("onVireoNewDocsTabClicked", {});
}

void KVireoSketcheryAPI::onNotifyNameChange(const QString &name)
{
    pushEvent("onNameChange", JsonHelper::convertQJsonToString({{"newName", name}}));
}

void KVireoSketcheryAPI::pushEvent(const QString &name, const QString &json)
{
    if (KxJSApiEventHandler *hub = eventHandler())
        hub->pushEvent(name, json);
}

// For answers that come when no context of the original call is at hand: a fresh one is made that
// carries just the callback name.
void KVireoSketcheryAPI::answerCallback(const QString &callback, const QJsonObject &fields)
{
    KxWebViewJSContext context;
    context.parse({}, callback, {});
    answerPlainly(context, fields);
    publishResult(context);
}

TASKID KVireoSketcheryAPI::startTask(const KDownloadParams &params, Task details)
{
    const RunningDownload running = startDownloadTask(
        params, this, qOverload<TASKID, const QString &>(&KVireoSketcheryAPI::onFinished),
        &KVireoSketcheryAPI::onTaskError);
    // endTask() needs the pointer to read the body and delete the task, and finds both only under
    // this id.
    details.task = running.task;
    m_tasks.insert(running.id, details);
    return running.id;
}

// Ends ownership of the task. An unknown id gives an empty Task without a pointer. The body is
// read before the deletion, and the pointer in the returned copy is null, so callers must use the
// body.
KVireoSketcheryAPI::Task KVireoSketcheryAPI::endTask(TASKID id)
{
    Task ended = m_tasks.take(id);
    if (ended.task) {
        ended.body = ended.task->getData();
        delete std::exchange(ended.task, nullptr);
    }
    return ended;
}

// What an earlier account asked for fails where a call waits for it. An answer by name would reach
// whatever page the view holds now, so there is none.
void KVireoSketcheryAPI::dropOutdatedTask(TASKID id)
{
    logWorkOfEarlierAccount(QString("the download task %1").arg(id));
    const auto fail = [this](KxWebViewJSContext context) {
        answerPlainly(context, failedAnswer(kAccountChanged));
        publishResult(context);
    };
    // The request is emptied before its answer goes out, so its id cannot match again.
    if (id == m_newFile.task)
        fail(std::exchange(m_newFile, {}).context);
    else if (id == m_import.task)
        fail(std::exchange(m_import, {}).context);
    else if (id == m_fileList.task)
        fail(std::exchange(m_fileList, {}).context);
    // A login check goes on for the next user by itself.
}

// True means that the export has been closed and its transfer is gone, so the caller must return
// without touching either.
bool KVireoSketcheryAPI::endExportOfEarlierAccount()
{
    if (m_export.account.isCurrent())
        return false;
    logWorkOfEarlierAccount("an export");
    closeDownloadReply();
    return true;
}

void KVireoSketcheryAPI::onFinished(TASKID id, const QString &path)
{
    const Task task = endTask(id);
    // Must come before the id checks, or the previous user's data would be answered as the current
    // user's.
    if (!task.account.isCurrent())
        dropOutdatedTask(id);
    else if (id == m_loginCheck.task)
        answerUserRecord(task.body);
    else if (id == m_newFile.task)
        answerCreation(std::exchange(m_newFile, {}), task.body, true);
    else if (id == m_import.task)
        answerCreation(std::exchange(m_import, {}), task.body, false);
    else if (id == m_fileList.task)
        answerFileList(task.body);
    else if (task.createsDiagram)
        answerReplacedCreation(task, path);
    else
        finishDownload(task, path);
}

void KVireoSketcheryAPI::onTaskError(TASKID id, const KDownloadErrorInfo &failure)
{
    const Task task = endTask(id);
    if (!task.account.isCurrent()) {
        dropOutdatedTask(id);
        return;
    }
    if (id == m_newFile.task || id == m_import.task) {
        // The condition picks the member itself, not a copy, so the exchange empties the very
        // request that failed.
        failCreation(std::exchange(id == m_newFile.task ? m_newFile : m_import, {}), task.body);
        return;
    }

    // Unlike a failed creation, these two go on to failDownload(), which logs the failure.
    if (id == m_loginCheck.task) {
        failLoginCheck("more_info", failure);
    } else if (id == m_fileList.task) {
        answerPlainly(m_fileList.context, failedAnswer(failure.description));
        publishResult(m_fileList.context);
    }
    failDownload(task, failure, id == m_latestDownload);
}
