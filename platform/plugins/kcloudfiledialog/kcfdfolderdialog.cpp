#include "kcloudfiledialog/kcfdfolderdialog.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdomainmgr.h>
#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/lite/klitestyle.h>

#include <QJsonArray>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Role { GroupIdRole = Qt::UserRole, FolderIdRole };

constexpr char kRootId[] = "0";
constexpr int kTreeHeight = 220;

QTreeWidgetItem *createItem(const QString &name, const QString &groupId, const QString &id)
{
    auto *item = new QTreeWidgetItem({name});
    item->setIcon(0, KDrawHelper::loadIcon("folder"));
    item->setData(0, GroupIdRole, groupId);
    item->setData(0, FolderIdRole, id);
    return item;
}

/// Each folder is taken out of the map, so a reply whose folders hold one another still ends.
void addSubfolders(QTreeWidgetItem *parent, QMap<QString, QList<QJsonObject>> &foldersByParent)
{
    const QString groupId = parent->data(0, GroupIdRole).toString();
    const QList<QJsonObject> folders =
        foldersByParent.take(parent->data(0, FolderIdRole).toString());
    for (const QJsonObject &folder : folders) {
        QTreeWidgetItem *item =
            createItem(folder["name"].toString(), groupId, folder["id"].toString());
        parent->addChild(item);
        addSubfolders(item, foldersByParent);
    }
}

QTreeWidgetItem *createGroupItem(const QJsonValue &group)
{
    QMap<QString, QList<QJsonObject>> foldersByParent;
    const QJsonArray folders = group["folders"].toArray();
    for (const QJsonValue &folder : folders)
        foldersByParent[folder["parentid"].toString()] << folder.toObject();

    QTreeWidgetItem *root =
        createItem(group["name"].toString(), group["groupid"].toString(), kRootId);
    addSubfolders(root, foldersByParent);
    return root;
}

} // namespace

KCfdFolderDialog::KCfdFolderDialog(QWidget *parent)
    : KLiteContentDlg(parent)
    , m_tree(new QTreeWidget)
    , m_notice(new QLabel(tr("Loading the folders…")))
{
    m_tree->setHeaderHidden(true);
    m_tree->setFixedHeight(KLiteStyle::dpiScaled(kTreeHeight));
    m_notice->setForegroundRole(QPalette::PlaceholderText);
    (new QVBoxLayout(m_tree->viewport()))->addWidget(m_notice, 0, Qt::AlignCenter);

    setCustomContentWidget(m_tree);
    setLeftButtonText(tr("OK"));
    setRightButtonText(tr("Cancel"));
    m_tree->setFocus();
    requestFolders();
}

std::optional<KCfdFolderDialog::Folder> KCfdFolderDialog::chosenFolder() const
{
    const QTreeWidgetItem *chosen = m_tree->currentItem();
    if (!chosen)
        return {};
    QStringList names;
    for (const QTreeWidgetItem *item = chosen; item; item = item->parent())
        names.prepend(item->text(0));
    return Folder{chosen->data(0, GroupIdRole).toString(), chosen->data(0, FolderIdRole).toString(),
                  names.join('/')};
}

void KCfdFolderDialog::onLeftButtonClicked()
{
    if (chosenFolder())
        KLiteContentDlg::onLeftButtonClicked();
}

void KCfdFolderDialog::requestFolders()
{
    const KCoreApplication *app = KCoreApplication::instance();
    const KDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    KDownloadParams params;
    params.setUrl((domains ? domains->getDomainUrl("drive") : QString()) + "/api/groups");
    params.setHeader("Cookie", kacctoutsdk::accountCookieHeader(params.url()));

    auto *task = new KDownloadTask(this);
    connect(task, &KDownloadTask::onSuccess, this, [this, task] { showFolders(task->getData()); });
    connect(task, &KDownloadTask::onError, this, [this] { showFolders({}); });
    task->attach(KDownloadMgr::defaultInstance()->createTask(params));
    task->run();
}

void KCfdFolderDialog::showFolders(const QByteArray &answer)
{
    const QJsonArray groups = JsonHelper::convertByteArrayToQJson(answer).value("groups").toArray();
    for (const QJsonValue &group : groups)
        m_tree->addTopLevelItem(createGroupItem(group));
    m_tree->expandToDepth(0);
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_notice->setText(tr("The folders could not be loaded."));
    m_notice->setVisible(groups.isEmpty());
}
