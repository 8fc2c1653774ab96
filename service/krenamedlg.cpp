#include "service/krenamedlg.h"

#include "core/services/modaldialogs.h"
#include "core/services/shellqueries.h"
#include "service/cloudfiledialog.h"
#include "service/kvireosketcheryhelper.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/lite/klitestyle.h>
#include <tsulite/lite/klitewidget.h>
#include <vireohost/kvireoapplication.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr char kResultEvent[] = "mindandflow_close_result";
constexpr char kNameConflict[] = "fileNameConflict";
constexpr int kFieldHeight = 32;
/// A drive that finds every name taken is not asked without end.
constexpr int kMostNumberedNames = 20;

QLineEdit *createField(const QString &text)
{
    auto *field = new QLineEdit(text);
    field->setObjectName("KRenameDlgLineEditor");
    field->setFixedHeight(KLiteStyle::dpiScaled(kFieldHeight));
    return field;
}

QLabel *createCaption(const QString &text, QWidget *field)
{
    auto *caption = new QLabel(text);
    caption->setObjectName("KRenameDlgTextLable");
    caption->setBuddy(field);
    return caption;
}

KCfdInputBoxBase::Options folderDialogOptions()
{
    return {{"Title", KRenameDlg::tr("move to")},
            {"ConfirmButton", QObject::tr("ok")},
            {"InitialDir", ""},
            {"Index", "2"},
            {"Filter", " |*.xxx"},
            {"AppName", QCoreApplication::applicationName()},
            {"AllowMultiSel", "0"},
            {"IsOpenDirDialog", "1"},
            {"IsShowRecentTab", "0"},
            {"IsShowCloudTab", "1"},
            {"IsHideLocalTab", "1"},
            {"IsShowShareFolderTab", "0"},
            {"AllowSelRoot", "1"},
            {"SaveNewCloudFile", "0"},
            {"IsReturnCloudMetaData", "1"},
            {"IsQuelmDriveSelectDialog", "1"},
            {"BusinessFrom", "FD_VireoSketchery_SaveAs"},
            {"SupportPinFavorite", "0"}};
}

} // namespace

KRenameDlg::KRenameDlg(QWidget *parent, QString fileId, QString groupId, qint64 companyId,
                       QString type, QString fileName)
    : KLiteContentDlg(parent)
    , m_fileId(std::move(fileId))
    , m_groupId(std::move(groupId))
    , m_companyId(companyId)
    , m_type(std::move(type))
    , m_fileName(std::move(fileName))
    , m_driveName(m_fileName)
{
    setObjectName("KRenameDlg");
    setFixedWidth(KLiteStyle::dpiScaled(480));
    setTitle(tr("file has be saved"));
    setLeftButtonText(tr("confirm rename"));
    setRightButtonText(tr("delete file"));
    setMainTitleText(
        tr("Please confirm the file name and save location, which can be modified below."));
    setCustomContentWidget(createContent());
    m_nameEdit->setFocus();

    using Drive = KVireoSketcheryHelper;
    const Drive *drive = Drive::instance();
    connect(drive, &Drive::onRenameSuccess, this, &KRenameDlg::onRenameSucess);
    connect(drive, &Drive::onRenameFailed, this, &KRenameDlg::onRenameFailed);
    connect(drive, &Drive::onMoveFileToSuccess, this, &KRenameDlg::onMoveFileDone);
    connect(drive, &Drive::onMoveFileFailed, this, &KRenameDlg::onMoveFileFailed);
    connect(drive, &Drive::onDeleteFileSuccess, this, &KRenameDlg::onDeleteFileDone);
    connect(drive, &Drive::onDeleteFileFailed, this, &KRenameDlg::onDeleteFileFailed);
    if (accountSdk()) {
        connect(accountSdk(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &KRenameDlg::onAccountChanged);
    }

    post("mindandflow_close_conserveshow");
}

QWidget *KRenameDlg::createContent()
{
    auto *content = new KLiteWidget(this);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins({});
    grid->setVerticalSpacing(KLiteStyle::dpiScaled(12));
    grid->setHorizontalSpacing(KLiteStyle::dpiScaled(8));

    m_nameEdit = createField(m_fileName);
    m_nameEdit->setPlaceholderText(tr("Please input file name"));
    grid->addWidget(createCaption(tr("file name:"), m_nameEdit), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1, 1, 2);

    m_pathEdit = createField(m_companyId != 0 ? tr("Enterprise Documents") : tr("Cloud Documents"));
    m_pathEdit->setReadOnly(true);
    grid->addWidget(createCaption(tr("file pos:"), m_pathEdit), 1, 0);
    grid->addWidget(m_pathEdit, 1, 1);

    auto *browse = new QToolButton;
    browse->setObjectName("KRenameDlgIconLable");
    browse->setAccessibleName(tr("move to"));
    browse->setFixedSize(KLiteStyle::dpiScaledSize(kFieldHeight, kFieldHeight));
    browse->setIconSize(KLiteStyle::dpiScaledSize(16, 16));
    const auto showSkinsIcon = [browse] {
        browse->setIcon(KDrawHelper::loadIcon(isShellDarkSkin() ? "more_dark" : "more"));
    };
    showSkinsIcon();
    // The skin can change while the dialog is open.
    if (const KVireoApplication *app = KVireoApplication::instance(); app && app->vireoSkin())
        connect(app->vireoSkin(), &KSkin::skinChanged, browse, showSkinsIcon);
    connect(browse, &QToolButton::clicked, this, &KRenameDlg::onPathSelectBtnClick);
    grid->addWidget(browse, 1, 2);
    return content;
}

void KRenameDlg::onPathSelectBtnClick()
{
    KCfdInputBoxBase::Options folder;
    const std::unique_ptr<KCfdInputBoxBase> box = loadCfdInputBoxProxy();
    if (!box)
        return;
    const QPointer<KRenameDlg> self(this);
    box->configure(0, 0, folderDialogOptions(), &folder, false);
    const bool hasRun = runCloudFileDialog(this, *box, this, true).has_value();
    if (!self || !hasRun || folder.value("CloudFilePath").isEmpty())
        return;

    m_pathEdit->setText(folder["CloudFilePath"]);
    if (folder.contains("CloudGroupIds"))
        m_pathEdit->setProperty("groupId", folder["CloudGroupIds"]);
    if (folder.contains("CloudFileIds"))
        m_pathEdit->setProperty("parentId", folder["CloudFileIds"]);
}

void KRenameDlg::onLeftButtonClicked()
{
    if (m_request != Request::None || !isOfSameAccount()) // Or busy with the last confirmation.
        return;
    postClick("confirm", isNameChanged());
    if (m_nameEdit->text().isEmpty()) {
        showFailure(tr("file name can not be empty"));
        return;
    }

    const QString chosenGroupId = m_pathEdit->property("groupId").toString();
    m_targetGroupId = chosenGroupId.isEmpty() ? m_groupId : chosenGroupId;
    m_targetParentId = m_pathEdit->property("parentId").toString();
    m_chosenName = m_wantedName = m_nameEdit->text();
    m_conflictIndex = 1;
    takeNextStep();
}

bool KRenameDlg::isNameChanged() const
{
    return m_nameEdit->text() != m_fileName;
}

bool KRenameDlg::isMoveNeeded() const
{
    return !m_targetParentId.isEmpty()
           && (m_targetGroupId != m_groupId || m_targetParentId != m_parentId);
}

/// The move comes first, and the rename then happens in the chosen folder.
void KRenameDlg::takeNextStep()
{
    if (isMoveNeeded())
        requestMove();
    else if (m_wantedName != m_driveName)
        requestRename();
    else
        finish();
}

void KRenameDlg::requestMove()
{
    m_request = Request::Move;
    KVireoSketcheryHelper::instance()->moveFiles(m_groupId, m_targetGroupId, m_targetParentId,
                                                 m_fileId);
}

void KRenameDlg::requestRename()
{
    if (m_groupId.isEmpty()) { // The drive client would look for a group, and never answer.
        fail(KVireoSketcheryHelper::tr("network error!"));
        return;
    }
    m_request = Request::Rename;
    const char *extension = m_type == "flow" ? ".skm" : ".skf";
    KVireoSketcheryHelper::instance()->renameFile(m_groupId, m_fileId, m_wantedName + extension);
}

/// False when the numbers have run out.
bool KRenameDlg::takeNextFreeName()
{
    if (m_conflictIndex > kMostNumberedNames)
        return false;
    m_wantedName = QString("%1(%2)").arg(m_chosenName, QString::number(m_conflictIndex++));
    return true;
}

/// Whether this is the answer that the dialog waits for. The drive client answers every caller.
bool KRenameDlg::isAwaiting(Request request, const QString &fileId)
{
    if (fileId != m_fileId || m_request != request)
        return false;
    m_request = Request::None;
    return isOfSameAccount();
}

/// False, once the user has been told so, when somebody else is signed in now: the drive would
/// take whatever follows for that user's.
bool KRenameDlg::isOfSameAccount()
{
    if (m_account.isCurrent())
        return true;
    if (std::exchange(m_request, Request::None) != Request::None)
        logWorkOfEarlierAccount("the save dialog's request");
    fail(tr("The account has changed, so this diagram is left as it is."));
    return false;
}

/// A request under way is answered for the previous user, and nothing follows from it.
void KRenameDlg::onAccountChanged()
{
    if (!m_account.isCurrent())
        isOfSameAccount();
}

void KRenameDlg::onMoveFileDone(const QString &fileId, bool /*ok*/)
{
    if (!isAwaiting(Request::Move, fileId))
        return;
    m_groupId = m_targetGroupId;
    m_parentId = m_targetParentId;
    post(kResultEvent, {{"renameresult", "yes"}, {"moveresult", "yes"}});
    closeToast();
    takeNextStep();
}

void KRenameDlg::onMoveFileFailed(const QString &fileId, const QString &message,
                                  const QString &code)
{
    if (!isAwaiting(Request::Move, fileId))
        return;
    post(kResultEvent, {{"renameresult", "yes"},
                        {"moveresult", "no"},
                        {"movefailcode", message},
                        {"renamefailcode", ""}});
    // A move keeps the name, which the chosen folder may hold already: the file takes its new
    // name, or else a number, where it is, and then moves again.
    if (code == kNameConflict && (m_wantedName != m_driveName || takeNextFreeName()))
        requestRename();
    else
        fail(message, code);
}

void KRenameDlg::onRenameSucess(const QString &fileId, bool /*ok*/)
{
    if (!isAwaiting(Request::Rename, fileId))
        return;
    m_driveName = m_wantedName;
    post(kResultEvent, {{"renameresult", "yes"}, {"moveresult", "nochange"}});
    closeToast();
    takeNextStep();
}

void KRenameDlg::onRenameFailed(const QString &fileId, const QString &message, const QString &code)
{
    if (!isAwaiting(Request::Rename, fileId))
        return;
    post(kResultEvent, {{"renameresult", "no"},
                        {"moveresult", "no"},
                        {"movefailcode", ""},
                        {"renamefailcode", message}});
    if (code == kNameConflict && takeNextFreeName())
        requestRename();
    else
        fail(message, code);
}

void KRenameDlg::onRightButtonClicked()
{
    if (m_request != Request::None || !isOfSameAccount() || !confirmDeletion())
        return;
    if (!isOfSameAccount()) // The account can change while the user decides.
        return;
    m_request = Request::Delete;
    KVireoSketcheryHelper::instance()->deleteFile(m_groupId, m_fileId);
    postClick("delete");
}

/// False, too, when this dialog has been destroyed meanwhile: the box then goes with it.
bool KRenameDlg::confirmDeletion()
{
    const QPointer<KLiteContentDlg> box(new KLiteContentDlg(this, WarningIcon));
    box->setTitle(tr("delete file"));
    box->setContentText(QString("<p>%1<b>%2</b>%3</p>")
                            .arg(tr("Please confirm delete "), m_fileName.toHtmlEscaped(),
                                 tr(", You can recover from the recycle bin after deletion.")));
    box->setLeftButtonText(tr("confirm"));
    box->setRightButtonText(tr("cancel"));
    const QPointer<KRenameDlg> self(this);
    const bool confirmed = execModalDialog(this, box) == LeftButton;
    return confirmed && self;
}

void KRenameDlg::onDeleteFileDone(const QString &fileId, bool /*ok*/)
{
    if (!isAwaiting(Request::Delete, fileId))
        return;
    KVireoSketcheryHelper::instance()->deleteRoamingRecord(m_fileId);
    finish();
}

void KRenameDlg::onDeleteFileFailed(const QString &fileId, const QString &message)
{
    if (!isAwaiting(Request::Delete, fileId))
        return;
    post(kResultEvent, {{"renameresult", "nochange"},
                        {"moveresult", "nochange"},
                        {"deleteresult", "no"},
                        {"deletefailcode", message}});
    fail(message);
}

/// Escape and the window's own close come here too.
void KRenameDlg::onCloseButtonClicked()
{
    postClick("close");
    if (m_request != Request::None) {
        // Until the drive has answered, nobody knows whether the tab still shows the diagram.
        m_closeRequested = true;
        return;
    }
    KLiteContentDlg::onCloseButtonClicked();
}

/// A close that the user asked for meanwhile happens now, as nothing more is under way.
void KRenameDlg::fail(const QString &message, const QString &code)
{
    if (m_closeRequested)
        KLiteContentDlg::onCloseButtonClicked();
    else
        showFailure(message, code);
}

void KRenameDlg::finish()
{
    closeToast();
    KLiteContentDlg::onLeftButtonClicked();
}

void KRenameDlg::post(const QString &event, EventParams params) const
{
    params.insert("functiontype", m_type);
    postPageEvent(event, params);
}

void KRenameDlg::postClick(const QString &button, bool renamed) const
{
    post("mindandflow_close_conserveclick",
         {{"button", button}, {"rename", renamed ? "yes" : "no"}});
}

/// The service may refuse without a word, and the toast must still say something.
void KRenameDlg::showFailure(const QString &message, const QString &code)
{
    const QString text = message.isEmpty() ? code : message;
    showToast(this, KLiteToastWidget::ErrorIcon, KLiteToastWidget::ErrorMessage,
              text.isEmpty() ? KVireoSketcheryHelper::tr("network error!") : text);
}

void KRenameDlg::showToast(QWidget *parent, KLiteToastWidget::IconType iconType,
                           KLiteToastWidget::MessageType messageType, const QString &text)
{
    closeToast();
    if (!parent)
        return;
    m_toast = new KLiteToastWidget(parent, Qt::Tool);
    m_toast->setAttribute(Qt::WA_DeleteOnClose);
    m_toast->setShowUpDuration(100);
    m_toast->setStayDuration(2000);
    m_toast->setMessageType(messageType);
    m_toast->setIconType(iconType);
    m_toast->setText(text);
    m_toast->show(parent, Qt::AlignTop | Qt::AlignHCenter);
    m_toast->move(parent->mapToGlobal(
        {parent->width() / 2 - m_toast->width() / 2, KLiteStyle::dpiScaled(18)}));
    m_toast->setFlowAnchor(false);
}

void KRenameDlg::closeToast()
{
    if (m_toast)
        m_toast->close();
    m_toast.clear();
}
