#include "kwebmindconvertppt/kconvertpageapi.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdomainmgr.h>
#include <tsulite/app/kfabelresnetworksdk.h>
#include <tsulite/desktop/kdownloadfiledialog.h>
#include <tsulite/web/kxwebviewcontainer.h>

#include <QSaveFile>

namespace {

/// Replaces the target in one step, and only with an archive, which every presentation is.
bool storePresentation(const QString &downloaded, const QString &target)
{
    QFile in(downloaded);
    const QByteArray content = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    QSaveFile out(target);
    return content.startsWith("PK") && out.open(QIODevice::WriteOnly)
           && out.write(content) == content.size() && out.commit();
}

} // namespace

KConvertPageApi::~KConvertPageApi()
{
    KFabelResNetworkSDK::cancelDownload(m_taskId); // No callable comes after this.
}

void KConvertPageApi::getServiceUrl(KxWebViewJSContext &context)
{
    const KDomainMgr *domains = KCoreApplication::instance()->getDomainMgr();
    context.result()["url"] = domains ? domains->getDomainUrl("fabelclientweb").toStdString() : "";
}

void KConvertPageApi::savePresentation(KxWebViewJSContext &context)
{
    // The page's further calls go on while the dialog waits. Each would open a dialog of its own
    // inside the last one's wait, until the stack gave out.
    if (m_isAsking) {
        context.result()["result"] = "error";
        context.result()["reason"] = "a dialog is open already";
        return;
    }
    const QPointer<KConvertPageApi> self(this);
    const QString proposal = context.getValue("name").toString().replace('/', '_') + ".pptx";
    m_isAsking = true;
    const QString path = KDownloadFileDialog::getSaveFileName(container(), tr("Save as"), proposal,
                                                              tr("Presentation (*.pptx)"));
    if (self)
        m_isAsking = false;
    if (!self || path.isEmpty()) {
        context.result()["result"] = "cancel";
        return;
    }

    KFabelResNetworkSDK::cancelDownload(m_taskId);
    m_taskId = KFabelResNetworkSDK::startDownload(
        {{context.getValue("url").toString()}, m_downloads.filePath("presentation"), {}, {}},
        [this, context, path](const QString &, const kfabelresnetwork::DownloadSuccessInfo &info) {
            const bool stored = storePresentation(info.filePath, path);
            finish(context, stored ? "ok" : "error");
            if (stored)
                KCoreApplication::instance()->openDocument(path);
        },
        [this](const QString &, int percent) {
            callbackToJS("onProgress", QString::number(percent), false);
        },
        [this, context](auto &&...) { finish(context, "error"); });
}

void KConvertPageApi::finish(KxWebViewJSContext context, const char *result)
{
    m_taskId.clear();
    context.result()["result"] = result;
    publishResult(context);
}

void KConvertPageApi::closePage(KxWebViewJSContext & /*context*/)
{
    if (auto *view = qobject_cast<KxWebViewContainer *>(container()))
        emit view->closeRequested();
}

extern "C" KxWebViewAsynJSObject *CreateScriptObject(KxWebViewJsApiRunner *runner)
{
    return new KConvertPageApi(runner);
}
