#pragma once

#include "core/services/account.h"
#include "core/services/reporting.h"

#include <tsulite/lite/klitecontentdlg.h>
#include <tsulite/lite/klitetoastwidget.h>

#include <QPointer>

class QLineEdit;

/// Asks what is to become of a new diagram whose tab is closing: it is on the drive already, and
/// can be kept, renamed, moved or deleted. `exec` ends with `LeftButton` once that is done, and
/// with `CloseButton` when the user would rather go on editing. While a request is under way the
/// dialog waits for its outcome, even when asked to close, so that the tab never stays open on a
/// diagram that has been deleted or renamed meanwhile.
///
/// The diagram is the account's that was signed in when the dialog opened. Once another account is,
/// the dialog sends nothing more, waits for nothing more and says why.
class KRenameDlg : public KLiteContentDlg
{
    Q_OBJECT

public:
    /// `type` is "flow" or "mind", and `fileName` has no extension.
    KRenameDlg(QWidget *parent, QString fileId, QString groupId, qint64 companyId, QString type,
               QString fileName);

public slots:
    void onLeftButtonClicked() override;
    void onRightButtonClicked() override;
    void onCloseButtonClicked() override;

private slots:
    void onPathSelectBtnClick();
    void onRenameSucess(const QString &fileId, bool ok);
    void onRenameFailed(const QString &fileId, const QString &message, const QString &code);
    void onMoveFileDone(const QString &fileId, bool ok);
    void onMoveFileFailed(const QString &fileId, const QString &message, const QString &code);
    void onDeleteFileDone(const QString &fileId, bool ok);
    void onDeleteFileFailed(const QString &fileId, const QString &message);

private:
    enum class Request { None, Move, Rename, Delete };

    QWidget *createContent();
    bool isNameChanged() const;
    bool isMoveNeeded() const;
    void takeNextStep();
    void requestMove();
    void requestRename();
    bool takeNextFreeName();
    bool isAwaiting(Request request, const QString &fileId);
    bool isOfSameAccount();
    void onAccountChanged();
    bool confirmDeletion();
    void finish();
    void fail(const QString &message, const QString &code = {});

    void post(const QString &event, EventParams params = {}) const;
    void postClick(const QString &button, bool renamed = false) const;

    void showFailure(const QString &message, const QString &code = {});
    void showToast(QWidget *parent, KLiteToastWidget::IconType iconType,
                   KLiteToastWidget::MessageType messageType, const QString &text);
    void closeToast();

    QString m_fileId;
    QString m_groupId;        ///< Follows the file when it is moved.
    QString m_parentId = "0"; ///< Likewise.
    QString m_targetParentId;
    QString m_targetGroupId;
    qint64 m_companyId;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_pathEdit = nullptr;
    QString m_type;
    QString m_fileName;
    QString m_driveName;  ///< The name that the file has on the drive now.
    QString m_chosenName; ///< As the user confirmed it: numbers after a conflict go on this.
    QString m_wantedName; ///< The name that the file is to have.
    int m_conflictIndex = 1;
    Request m_request = Request::None;
    bool m_closeRequested = false;
    AccountStamp m_account;
    QPointer<KLiteToastWidget> m_toast;
};
