#pragma once

#include "mindtoppt/mindmapidentity.h"

#include <tsulite/app/kfabelresnetworksdk.h>
#include <tsulite/script/kxcommonjsapi.h>

#include <QPointer>

/// The script object of the online conversion page. It names the mind map, lets the user choose a
/// place, and puts the finished presentation there.
class KMindConvertPptJsApi : public tsulite::KxCommonJsApi
{
    Q_OBJECT

public:
    using DownloadFailInfo = kfabelresnetwork::DownloadFailInfo;

    KMindConvertPptJsApi(KxWebViewJsApiRunner *runner, QWidget *host, MindMapIdentity mindMap);
    ~KMindConvertPptJsApi() override;

    QWidget *hostWidget() const override;
    tsulite::KxCommonWebDialog *createWebDialog(QWidget *parent, int width, int height, bool modal,
                                                bool resizable) override;

signals:
    void closeDialog();
    void setDragDialog(bool on);
    void webLoadedFinished();
    void sigOpenOfficeFile(const QString &path);

public slots:
    void selectSaveFilePath(KxWebViewJSContext &context);
    void openTemplate(KxWebViewJSContext &context);
    void getMindConvertPptInfo(KxWebViewJSContext &context);
    void dragDialog(KxWebViewJSContext &context);
    void closeDialog(KxWebViewJSContext &context);
    void webLoadFinish(KxWebViewJSContext &context);
    void querySupportInterface(KxWebViewJSContext &context);
    void navigateOnNewWindow(KxWebViewJSContext &context);
    void cancelDownload(KxWebViewJSContext &context);

private slots:
    void onTemplateDownloadSuccess(const QString &taskId, const QString &downloadedFile);
    void onTemplateDownloadProgress(const QString &taskId, int percent);
    void onTemplateDownloadError(const QString &taskId, const DownloadFailInfo &failure);

private:
    static void replyResult(KxWebViewJSContext &context, const QString &result = "ok",
                            const QString &message = "success", const QVariantMap &data = {});
    void answerSavePath(KxWebViewJSContext &context, const QString &path);
    void sendEvent(const QString &name, const QVariantMap &data);
    void sendOpenTemplateStatus(const QString &path);
    void sendDownloadError(const QString &taskId, const DownloadFailInfo &failure);
    bool isCurrentTask(const QString &taskId) const;
    void cancelCurrentTask();

    QString m_taskId; ///< Of the latest download, finished or not; empty once it is cancelled.
    QPointer<QWidget> m_host;
    QString m_savePath;
    MindMapIdentity m_mindMap;
};
