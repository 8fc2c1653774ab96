#pragma once

#include "core/services/account.h"
#include "core/services/partialfile.h"

#include <kdownload/kdownloadtask.h>
#include <vireohost/browser/kvireocommonjsapi.h>
#include <vireohost/pages/kvireopluginwidget.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <functional>
#include <memory>

class INetworkManager;
class INetworkReply;
class KHttpTransfer;
class KMindConvertPptDlg;
class KVireoCentralArea;
class KVireoSketcheryPage;
class KWebMindConvertPptDlg;
class QSettings;

/// The script object of a diagram view: what the diagram web application may ask of the suite.
///
/// Each family of methods has a source file of its own. Most kinds of request keep one waiting
/// call, and a second call of that kind takes the place of the first.
class KVireoSketcheryAPI : public KVireoCommonJSAPI
{
    Q_OBJECT

public:
    /// The views in the new-documents page have no `page`. An empty group id is looked up when a
    /// call first needs it.
    KVireoSketcheryAPI(KxWebViewContainer *container, KVireoSketcheryPage *page,
                       const QString &groupId, const QString &parentId);
    ~KVireoSketcheryAPI() override;

    void initHandlers() override;
    /// Refuses, and reports, every name that is not on the whitelist.
    bool handleMethod(const QString &name, KxWebViewJSContext &context, bool isAsync) override;

    void setGroupId(const QString &groupId);
    void showMindConvertPptDlg(const QVariantMap &params);

signals:
    void openSketcheryFile(const QString &fileId);
    void sigOpenOfficeFile(const QString &path);
    void titleChanged(const QString &name);
    void sketcheryFileAddCompleted(bool ok);
    void renameFile(bool ok);
    void updateEncryptedSession(const QString &session);
    void jumpToNewDocSpecificTab(const QString &tabId, const QString &params);
    void sigWebScriptReady();

private slots:
    void sketcheryCheckLogined(KxWebViewJSContext &context);
    void registPushHandler(KxWebViewJSContext &context);
    void newFile(KxWebViewJSContext &context);
    void importFile(KxWebViewJSContext &context);
    void rename(KxWebViewJSContext &context);
    void del(KxWebViewJSContext &context);
    void getFiles(KxWebViewJSContext &context);
    void addToRecentFiles(KxWebViewJSContext &context);
    void download(KxWebViewJSContext &context);
    void openFiles(KxWebViewJSContext &context);
    void createShortcut(KxWebViewJSContext &context);
    void openCloudDocsPage(KxWebViewJSContext &context);
    void openFabelPage(KxWebViewJSContext &context);
    void openConvertToPptDlg(KxWebViewJSContext &context);
    void isDarkSkin(KxWebViewJSContext &context);
    void querySupportInterface(KxWebViewJSContext &context);
    void getDownloadDefaultPath(KxWebViewJSContext &context);
    void selectDownloadDirPath(KxWebViewJSContext &context);
    void isFileExist(KxWebViewJSContext &context);
    void downloadOptimized(KxWebViewJSContext &context);
    void cancelDownloadTask(KxWebViewJSContext &context);
    void openLocalFile(KxWebViewJSContext &context);
    void saveBase64Img(KxWebViewJSContext &context);
    void getSupportedExportFormat(KxWebViewJSContext &context);

    // The export's transfer.
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

    void jumpToNewDocSpecificTab(KxWebViewJSContext &context);
    void getMerchandiseSkus(KxWebViewJSContext &context);
    void showFileDialog(KxWebViewJSContext &context);
    void uploadLocalFile(KxWebViewJSContext &context);
    void openFeedback(KxWebViewJSContext &context);
    void showAISettingWidget(KxWebViewJSContext &context);
    void openReportDialog(KxWebViewJSContext &context);
    void getWebviewTopLeft(KxWebViewJSContext &context);
    void getKwebaireferenceStatus(KxWebViewJSContext &context);
    void runKwebaireference(KxWebViewJSContext &context);

    void error(QNetworkReply::NetworkError code);
    void onFinished(QNetworkReply *reply);
    void onFinished(TASKID id, const QString &path);
    void onTaskError(TASKID id, const KDownloadErrorInfo &failure);
    void onLoginStatusChanged();

public slots:
    void onVireoNewDocsTabClicked();
    void onNotifyNameChange(const QString &name);

private slots:
    void onOpenOfficeFile(const QString &path);
    void onReqEncryptedSessionSuccess(const QByteArray &response);
    void onReqEncryptedSessionFail(const QVariantMap &failure);

private:
    /// A download task in flight, of any kind.
    struct Task
    {
        KDownloadTask *task = nullptr;
        QString callback = {};
        QString url = {};
        QString savePath = {};
        bool openWhenDone = false;
        bool createsDiagram = false;
        QByteArray body = {}; ///< What the service answered, once the task has ended.
        AccountStamp account = {};
    };

    /// A script call that is answered when its task ends.
    struct WaitingCall
    {
        KxWebViewJSContext context;
        TASKID task = 0;
    };

    struct LoginCheck : WaitingCall
    {
        bool isOpen = false; ///< Not answered yet.
    };

    struct Creation : WaitingCall
    {
        QString groupId;
    };

    using ScriptMethod = void (KVireoSketcheryAPI::*)(KxWebViewJSContext &);

    /// A script call that waits for the group id.
    struct PendingGroupCall
    {
        ScriptMethod method;
        KxWebViewJSContext context;
        AccountStamp account = {};
        int lookup = 0; ///< The lookup that it waits for, once it has been parked.
    };

    struct Group
    {
        QString id;
        int companyId = 0;
        QList<PendingGroupCall> pendingCalls = {};
        int lookups = 0; ///< How many have been sent, which numbers them.
    };

    struct Rename
    {
        KxWebViewJSContext context;
        QNetworkReply *reply = nullptr;
        AccountStamp account = {};
    };

    struct Export
    {
        PartialFile partialFile;                 // Before the transfer, which writes into it.
        std::unique_ptr<KHttpTransfer> transfer; ///< Null when no export is running.
        QString name;                            ///< As the page gave it.
        bool replace = true;
        bool writeFailed = false;
        QString callback;
        AccountStamp account;
    };

    struct Converter
    {
        QPointer<KMindConvertPptDlg> nativeDialog;
        QPointer<KWebMindConvertPptDlg> webDialog;
    };

    struct AiPanels
    {
        QString settingsComponent; ///< Empty until this bridge has shown the settings.
        QString referenceViewId;
    };

    // kvireosketcheryapi.cpp
    void pushEvent(const QString &name, const QString &json);
    void answerCallback(const QString &callback, const QJsonObject &fields);
    TASKID startTask(const KDownloadParams &params, Task details);
    Task endTask(TASKID id);
    /// Ends the call that waits for a task of an earlier account.
    void dropOutdatedTask(TASKID id);
    /// True, and the export gone unanswered, when it began for an earlier account.
    bool endExportOfEarlierAccount();

    // groups.cpp
    bool verifyGroupId(const PendingGroupCall &call);
    void getGroups(PendingGroupCall call);
    void sendLookup(const QString &url, const QVariantMap &headers,
                    std::function<void(QNetworkReply *)> onReply,
                    std::function<void()> onAccountChanged);
    void handleWorkspacesReply(QNetworkReply *reply, const PendingGroupCall &call);
    void handleGroupsReply(QNetworkReply *reply, int lookup);
    /// Takes them out of the pending calls.
    QList<PendingGroupCall>
    takePendingCalls(const std::function<bool(const PendingGroupCall &)> &which);
    /// Runs each call again, or answers it with the failure. A call of another account fails.
    void replay(QList<PendingGroupCall> calls, const QString &failure = {});

    // documents.cpp
    void answerFileList(const QByteArray &body);
    bool isReadyToCreate(ScriptMethod method, KxWebViewJSContext &context);
    Creation startCreation(const KxWebViewJSContext &context, const QByteArray &form);
    void answerCreation(Creation creation, const QByteArray &body, bool newPage);
    void failCreation(Creation creation, const QByteArray &body);
    void answerReplacedCreation(const Task &task, const QString &path);
    void newPageForFile(const QString &fileId, const QString &groupId,
                        KVireoPluginWidget::WidgetType type, bool newPage);
    void addToRoamingRecords(const QString &appType, const QString &fileId, const QString &name);

    // login.cpp
    /// Who is signed in, into the login check's answer.
    void answerAccount();
    void onSessionForgotten();
    void answerUserRecord(const QByteArray &body);
    void failLoginCheck(const QString &position, const KDownloadErrorInfo &failure);

    // downloads.cpp
    void startDownload(const KxWebViewJSContext &context, const QString &target);
    void finishDownload(const Task &task, const QString &path);
    void failDownload(const Task &task, const KDownloadErrorInfo &failure, bool isLatest);

    // exports.cpp
    /// False when the piece could not be written.
    bool writeArrivedData(const QByteArray &piece);
    void overwriteExportFile();
    void replyDownloadResult(const QJsonObject &outcome);
    void closeDownloadReply();

    // folders.cpp
    QString getDirByType(const QString &type) const;
    void setDirByType(const QString &folder, const QString &type);

    // filedialog.cpp
    QJsonValue takeOpenedFiles(QString batchOpenData, const QString &type);
    QString takeSavedFile(QString fileName, const QString &type);

    // uploads.cpp
    void loadUploadNetwork();
    /// The answer for an upload that cannot start, or nothing.
    QJsonObject startUpload(const QVariantMap &arguments, const QString &callback);
    // The MD5 that the hub was told of is held against that of the bytes that the PUT sent.
    void handleUploadLinkReply(INetworkReply *reply, const QString &localPath,
                               const QString &callback, const QString &announcedMd5);
    bool putFile(const QString &uploadLink, const QJsonObject &headers, const QString &fileId,
                 const QString &localPath, const QString &callback, const QString &announcedMd5);
    void handlePutFileReply(INetworkReply *reply, const QString &fileId, const QString &callback,
                            const QString &announcedMd5);
    bool postUploadFinish(const QString &fileId, const QString &callback);
    void handleUploadFinishReply(INetworkReply *reply, const QString &fileId,
                                 const QString &callback);
    void completeUpload(const QString &callback, const QString &fileId);
    /// Always false.
    bool failUpload(const QString &callback, const QString &message);

    // shell.cpp
    KVireoCentralArea *centralArea() const;
    void openFileInShell(const QString &path);
    void openByPictureViewer(const QString &path);

    // converter.cpp
    void openMindConvertPptDlg(const QVariantMap &params);
    void openWebConvertDialog(QVariantMap params);
    void openNativeConvertDialog();

    // aipanels.cpp
    void registerReferenceParent();
    void closeAISettingWidget();

    QPointer<KVireoSketcheryPage> m_page;
    QHash<TASKID, Task> m_tasks;
    LoginCheck m_loginCheck;
    Creation m_newFile;
    Creation m_import;
    TASKID m_latestDownload = 0;
    Rename m_rename;
    WaitingCall m_fileList;
    QString m_parentId;
    Group m_group;
    QNetworkAccessManager m_network;
    Converter m_converter;
    std::unique_ptr<QSettings> m_settings;
    Export m_export;
    AiPanels m_aiPanels;
    std::shared_ptr<INetworkManager> m_uploadNetwork;
};
