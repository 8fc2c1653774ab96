// Downloads to a place that the user picks in a dialog. Any number may run at once, and one dialog
// at a time asks where.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/pages/kvireosketcherypage.h"
#include "core/services/modaldialogs.h"
#include "core/services/reporting.h"
#include "service/driverequests.h"

#include <QFileDialog>

// Asks for a target in a save dialog, fetches the address into it with a high-priority GET task,
// and answers the script callback named in the call. download() goes no further than the dialog:
// its closing handler calls startDownload(), and the task later reaches finishDownload() or
// failDownload() through onFinished() and onTaskError(). What those two need travels in the Task
// record, so parallel downloads do not mix. They share just the id of the latest one.
void KVireoSketcheryAPI::download(KxWebViewJSContext &context)
{
    if (!context.getValue("showDialog").toBool())
        return;

    const auto makeDialog = [&] {
        return newSaveFileDialog(m_page, tr("Save As"), decodedArg(context, "filename"),
                                 decodedArg(context, "filter"));
    };
    // The handler keeps its own copy of the context and is mutable because answerPlainly() writes
    // the answer into that copy.
    const bool opened =
        openModalDialog(this, makeDialog, [this, context](QDialog &finished, int result) mutable {
            const QString target = chosenPath(finished, result);
            if (!target.isEmpty()) {
                startDownload(context, target);
                return;
            }
            answerPlainly(context, failedAnswer(kEmptyFileName));
            publishResult(context);
        });
    // No publishResult() here, unlike in the handler: the page's own call is still running and
    // brings this answer back.
    if (!opened)
        answerPlainly(context, failedAnswer(kDialogOpen));
}

void KVireoSketcheryAPI::startDownload(const KxWebViewJSContext &context, const QString &target)
{
    KDownloadParams params;
    params.setUrl(textArg(context, "url"));
    params.setSavePath(target);
    params.setOperation(KDownloadParams::Get);
    params.setPriority(KDownloadParams::High);
    // The page chooses the address, and of the drive headers only this one is sent to it.
    params.setHeader("User-Agent", driveHeaders()["User-Agent"].toString());
    // A later start overwrites the id, so of two running downloads only the second counts as the
    // latest in onTaskError().
    m_latestDownload =
        startTask(params, {.callback = textArg(context, "callback"),
                           .url = params.url(),
                           .savePath = target,
                           .openWhenDone = context.getValue("openAfterDownloaded").toBool()});
}

void KVireoSketcheryAPI::finishDownload(const Task &task, const QString &path)
{
    answerCallback(task.callback, okAnswer({{"path", path}}));
    if (task.openWhenDone)
        openFileInShell(path);
}

void KVireoSketcheryAPI::failDownload(const Task &task, const KDownloadErrorInfo &failure,
                                      bool isLatest)
{
    // The task has removed its own partial file. Another of the same name belongs to someone else.
    answerCallback(task.callback, failedAnswer(failure.description));

    logInfo(kModuleTag,
            QString("Sketchery::request url error. url: %1, http: %2, code: %3, description: %4")
                .arg(failure.url, QString::number(failure.httpStatus),
                     QString::number(failure.errorCode), failure.description));
    // The body is what endTask() read before it deleted the task. Every failure is logged above,
    // but only one of the latest download that brought a body is also reported here.
    if (isLatest && !task.url.isEmpty() && !task.body.isEmpty())
        monitorNetworkError(QString("url:%1,msg:%2").arg(task.url, QString::fromUtf8(task.body)));
}
