#pragma once

#include "core/services/account.h"

#include <kdownload/kdownloadtask.h>

#include <QMultiMap>
#include <QNetworkReply>
#include <QVariantMap>

class KVireoSketcheryPage;
class ServiceReply;

/// The client of the diagram drive. It looks diagrams up for their pages and tabs, renames, moves
/// and deletes them for the save dialog, and publishes the thumbnail of each page that closes.
///
/// Answers are signals that name the file, and reach everybody who listens. What the previous user
/// asked for is never answered: the pages ask again for the next user.
class KVireoSketcheryHelper : public QObject
{
    Q_OBJECT

public:
    static KVireoSketcheryHelper *instance();

    // With an empty group id, these wait until the user's private group is known. When the lookup
    // finds none, the editor's address ends with `updateSketcheryUrlFailed`, the others unanswered.
    void requestEditorUrl(const QString &groupId, const QString &fileId);
    void requestFileName(const QString &groupId, const QString &fileId);
    void requestFilePath(const QString &groupId, const QString &fileId);

    /// The setting "debug/edit_url" with the query of `url`, or `url` when there is no such
    /// setting.
    static QString applyDebugEditUrl(const QString &url);

    void renameFile(const QString &groupId, const QString &fileId, const QString &name);
    void moveFiles(const QString &groupId, const QString &targetGroupId,
                   const QString &targetParentId, const QString &fileId);
    void deleteFile(const QString &groupId, const QString &fileId);
    /// Takes the file off the user's recent files.
    void deleteRoamingRecord(const QString &fileId);

    /// Publishes the thumbnail of a watched diagram page, once, when it closes.
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Has the thumbnail drawn, stores it, and goes on with `publishPreviewData`.
    void requestThumbnail(const QString &session, const QString &fileId, const QString &groupId,
                          const QString &userId, const QString &kind, const QString &parentId);
    void publishPreviewData(const QString &fileId, const QString &kind, const QString &previewUrl);

    static QString signAuthorization(const QVariantMap &fields);
    static QString signToken(const QVariantMap &fields);
    /// Every value travels as a JSON string.
    static QByteArray toCompactJson(const QVariantMap &fields);

signals:
    void updateSketcherySrc(const QString &fileId, const QString &path);
    void updateSketcheryName(const QString &fileId, const QString &name);
    void updateSketcheryUrl(const QString &fileId, const QString &url);
    void updateSketcheryUrlFailed(const QString &fileId);
    void onRenameSuccess(const QString &fileId, bool ok);
    void onMoveFileToSuccess(const QString &fileId, bool ok);
    void onDeleteFileSuccess(const QString &fileId, bool ok);
    void onMoveFileFailed(const QString &fileId, const QString &message, const QString &result);
    void onRenameFailed(const QString &fileId, const QString &message, const QString &result);
    void onDeleteFileFailed(const QString &fileId, const QString &message);

private slots:
    void error(QNetworkReply::NetworkError code);
    void onFinished(TASKID id, const QString &body);
    void onTaskError(TASKID id, const KDownloadErrorInfo &info);
    void onUserInfoChange(int state);

private:
    using Tasks = QMap<TASKID, KDownloadTask *>;
    using Request = void (KVireoSketcheryHelper::*)(const QString &groupId, const QString &fileId);

    /// A request that waits for the private group, and the lookup that it has started.
    struct WaitingCall
    {
        Request request;
        TASKID lookup = 0;
        AccountStamp account = {};
    };
    using ReplyHandler = void (KVireoSketcheryHelper::*)(QNetworkReply *, const QString &fileId);

    /// The diagram whose thumbnail is on its way. Its page is gone by then.
    struct Preview
    {
        QString kind;
        QString userId;
        QString fileId;
    };

    KVireoSketcheryHelper();

    bool ensurePrivateGroup();
    TASKID lookUpPrivateGroup();
    void endCallsWaitingFor(TASKID lookup);
    bool useGroupOrWait(const QString &groupId, const QString &fileId, Request request);
    TASKID startTask(Tasks &tasks, const QString &url);
    bool endTaskOfEarlierAccount(TASKID id);
    bool handlePrivateGroup(const ServiceReply &answer);

    QNetworkAccessManager &createNetwork(ReplyHandler handler, const QString &fileId);
    void handleRenameReply(QNetworkReply *reply, const QString &fileId);
    void handleMoveReply(QNetworkReply *reply, const QString &fileId);
    void handleDeleteReply(QNetworkReply *reply, const QString &fileId);

    void publishThumbnailOf(KVireoSketcheryPage &page);
    void onThumbnailGenerated(const Preview &preview, const QByteArray &image);
    void onPreviewUploaded(const Preview &preview, const QString &storedName);
    void onPreviewDataPosted(const QString &kind, const QByteArray &answer);

    QString m_privateGroupId;
    Tasks m_pathTasks;
    Tasks m_fileNameTasks;
    Tasks m_privateGroupTasks;
    Tasks m_editorUrlTasks;
    QMap<TASKID, QString> m_taskFileIds;
    QHash<TASKID, AccountStamp> m_taskAccounts;
    QMultiMap<QString, WaitingCall> m_waitingCalls; ///< By file id.
};
