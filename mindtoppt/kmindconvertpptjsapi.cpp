#include "mindtoppt/kmindconvertpptjsapi.h"

#include "core/services/exportfolders.h"
#include "core/services/filereplacement.h"
#include "core/services/modaldialogs.h"
#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "service/kencryptedsessionmgr.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kloginservice.h>
#include <tsulite/web/kxcommonwebdialog.h>
#include <tsulite/web/kxwebviewcontainer.h>
#include <zeb/dirs.h>

#include <QDir>
#include <QFileDialog>

namespace {

constexpr int kConverterDialogKind = 20;
constexpr int kDownloadPriority = 5;
constexpr int kCopyFailed = -7;

/// The test changes nothing on the disk, so no failure of it can misplace the user's file.
bool isOccupied(const QString &path)
{
    QFile file(path);
    return file.exists() && !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

QString downloadTarget(const QString &url)
{
    const QString name = url.section('?', 0, 0).section('/', -1);
    return zeb::dirs::downloadTemplates() + QDir::separator() + "MindConvertToPpt"
           + QDir::separator() + (isPlainFileName(name) ? name : "presentation.pptx");
}

QVariantMap saveOutcome(const char *errorCode, const char *result, const QString &message)
{
    return {{"errorCode", errorCode}, {"result", result}, {"message", message}};
}

} // namespace

KMindConvertPptJsApi::KMindConvertPptJsApi(KxWebViewJsApiRunner *runner, QWidget *host,
                                           MindMapIdentity mindMap)
    : KxCommonJsApi(runner)
    , m_host(host)
    , m_mindMap(std::move(mindMap))
{
    // The page may ask for the session after another user has signed in.
    connect(KEncryptedSessionMgr::instance(), &KEncryptedSessionMgr::sessionForgotten, this,
            [this] { m_mindMap.encryptedSession.clear(); });
}

KMindConvertPptJsApi::~KMindConvertPptJsApi()
{
    cancelCurrentTask();
}

QWidget *KMindConvertPptJsApi::hostWidget() const
{
    return m_host;
}

tsulite::KxCommonWebDialog *KMindConvertPptJsApi::createWebDialog(QWidget *parent, int width,
                                                                  int height, bool modal,
                                                                  bool resizable)
{
    return new tsulite::KxCommonWebDialog(parent, width, height, modal, resizable,
                                          kConverterDialogKind);
}

void KMindConvertPptJsApi::replyResult(KxWebViewJSContext &context, const QString &result,
                                       const QString &message, const QVariantMap &data)
{
    setResult(context, QVariantMap{{"callstatus", result},
                                   {"result", result},
                                   {"message", message},
                                   {"data", data}});
}

/// Every event says "ok". What has happened is in its name and its data.
void KMindConvertPptJsApi::sendEvent(const QString &name, const QVariantMap &data)
{
    callbackToJS(
        name,
        JsonHelper::variantMapSerialize({{"result", "ok"}, {"message", "success"}, {"data", data}}),
        true);
}

void KMindConvertPptJsApi::getMindConvertPptInfo(KxWebViewJSContext &context)
{
    KLoginUserInfo user;
    const KCoreApplication *app = KCoreApplication::instance();
    if (const KLoginService *login = app ? app->loginService() : nullptr) {
        login->fillUserInfo(user);
        if (!login->isLoggedIn()) {
            replyResult(context, "error", "user logout.");
            return;
        }
    }
    if (!m_host) {
        replyResult(context, "error", "page not valid.");
        return;
    }
    // The conversion page reads the first key, spelling and all.
    replyResult(context, "ok", "success",
                {{"encryted_session", m_mindMap.encryptedSession},
                 {"file_id", m_mindMap.fileId},
                 {"group_id", m_mindMap.groupId},
                 {"parent_id", m_mindMap.parentId},
                 {"user_id", user.userId}});
}

void KMindConvertPptJsApi::selectSaveFilePath(KxWebViewJSContext &context)
{
    // Where the diagram's other exports go.
    const QString proposal = QDir(exportFolder("mind"))
                                 .filePath(QString("%1_%2").arg(
                                     m_mindMap.fileName, context.getValue("name").toString()));
    const auto makeDialog = [&] {
        return newSaveFileDialog(m_host, tr("Save As"), proposal,
                                 tr("Microsoft PowerPoint File(*.pptx)"));
    };
    const bool opened =
        openModalDialog(this, makeDialog, [this, context](QDialog &finished, int result) mutable {
            answerSavePath(context, chosenPath(finished, result));
            publishResult(context);
        });
    if (!opened)
        replyResult(context, "error", kDialogOpen);
}

void KMindConvertPptJsApi::answerSavePath(KxWebViewJSContext &context, const QString &path)
{
    if (path.isEmpty()) {
        replyResult(context, "ok", "error", saveOutcome("1", "error", tr("Cancel export")));
    } else if (isOccupied(path)) {
        replyResult(context, "ok", "error", saveOutcome("2", "error", tr("File is occupied")));
    } else {
        m_savePath = path;
        replyResult(context, "ok", "success", saveOutcome("0", "ok", ""));
    }
}

void KMindConvertPptJsApi::openTemplate(KxWebViewJSContext &context)
{
    const QString url = context.getValue("url").toString();
    if (url.isEmpty()) {
        replyResult(context, "error", "input json error. no url.");
        reportFunctionError("openTemplate url is empty");
        return;
    }

    // Only the latest choice may reach the user's file.
    cancelCurrentTask();
    const QPointer<KMindConvertPptJsApi> self(this);
    withholdAddressValuesInReports(url);
    m_taskId = KFabelResNetworkSDK::startDownload(
        {{url}, downloadTarget(url), getModuleName(), getModuleVersion(), kDownloadPriority},
        [self](const QString &taskId, const kfabelresnetwork::DownloadSuccessInfo &success) {
            if (self && self->isCurrentTask(taskId))
                self->onTemplateDownloadSuccess(taskId, success.filePath);
        },
        [self](const QString &taskId, int percent) {
            if (self && self->isCurrentTask(taskId))
                self->onTemplateDownloadProgress(taskId, percent);
        },
        [self](const QString &taskId, const DownloadFailInfo &failure) {
            if (self && self->isCurrentTask(taskId))
                self->onTemplateDownloadError(taskId, failure);
        });
    replyResult(context, "ok", "success",
                {{"fileUuid", QFileInfo(url).baseName()}, {"taskId", m_taskId}});
}

void KMindConvertPptJsApi::onTemplateDownloadProgress(const QString &taskId, int percent)
{
    sendEvent("downloadProgress", {{"taskId", taskId}, {"progress", percent / 100.0}});
}

void KMindConvertPptJsApi::onTemplateDownloadSuccess(const QString &taskId,
                                                     const QString &downloadedFile)
{
    // An empty download is no presentation, and must not take the place of one.
    if (m_savePath.isEmpty() || QFileInfo(downloadedFile).size() == 0
        || !replaceFileByCopying(downloadedFile, m_savePath)) {
        DownloadFailInfo failure;
        failure.errorCode = kCopyFailed;
        sendDownloadError(taskId, failure);
        reportFunctionError(QString("copy file error:%1 to %2").arg(downloadedFile, m_savePath));
        return;
    }
    sendEvent("downloadSuccess", {{"taskId", taskId}, {"savedPath", m_savePath}});
    sendOpenTemplateStatus(m_savePath);
}

void KMindConvertPptJsApi::sendOpenTemplateStatus(const QString &path)
{
    const QPointer<KMindConvertPptJsApi> self(this);
    emit sigOpenOfficeFile(path);
    if (self)
        sendEvent("openTemplateStatus", {{"status", "ok"}});
}

void KMindConvertPptJsApi::onTemplateDownloadError(const QString &taskId,
                                                   const DownloadFailInfo &failure)
{
    sendDownloadError(taskId, failure);
    if (!failure.url.isEmpty() && !failure.errorMsg.isEmpty())
        reportNetworkError(failure.url, failure.errorMsg);
}

void KMindConvertPptJsApi::sendDownloadError(const QString &taskId, const DownloadFailInfo &failure)
{
    sendEvent("downloadError", {{"taskId", taskId},
                                {"errorCode", QString::number(failure.errorCode)},
                                {"httpStatusCode", QString::number(failure.httpStatusCode)},
                                {"description", failure.description}});
}

void KMindConvertPptJsApi::cancelDownload(KxWebViewJSContext & /*context*/)
{
    cancelCurrentTask();
}

/// A task that has been replaced or cancelled has nothing more to say.
bool KMindConvertPptJsApi::isCurrentTask(const QString &taskId) const
{
    return !taskId.isEmpty() && taskId == m_taskId;
}

void KMindConvertPptJsApi::cancelCurrentTask()
{
    if (!m_taskId.isEmpty())
        KFabelResNetworkSDK::cancelDownload(std::exchange(m_taskId, {}));
}

void KMindConvertPptJsApi::dragDialog(KxWebViewJSContext &context)
{
    emit setDragDialog(true);
    replyResult(context);
}

void KMindConvertPptJsApi::closeDialog(KxWebViewJSContext &context)
{
    emit closeDialog();
    replyResult(context);
}

void KMindConvertPptJsApi::webLoadFinish(KxWebViewJSContext &context)
{
    emit webLoadedFinished();
    replyResult(context);
}

void KMindConvertPptJsApi::querySupportInterface(KxWebViewJSContext &context)
{
    replyResult(context);
}

void KMindConvertPptJsApi::navigateOnNewWindow(KxWebViewJSContext &context)
{
    const QString url = context.getValue("url").toString();
    if (url.isEmpty()) {
        replyResult(context, "error", "no url.");
        return;
    }
    const KCoreApplication *app = KCoreApplication::instance();
    if (KBrowsingService *browsing = app ? app->browsingService() : nullptr)
        browsing->openUrlInNewWindow(url, container(), true, {});
    replyResult(context);
}
