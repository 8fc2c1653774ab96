#include "kcloudfiledialog/kcfdfolderdialog.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdomainmgr.h>
#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/lite/klitestyle.h>

#include <QFont>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Role { GroupIdRole = Qt::UserRole, FolderIdRole };

constexpr char kRootId[] = "0";
constexpr int kTreeHeight = 220;
/// Folders below this many levels are not shown, and where the tree is cut it says so.
constexpr int kDeepestLevel = 64;

QTreeWidgetItem *createItem(const QString &name, const QString &groupId, const QString &id)
{
    auto *item = new QTreeWidgetItem({name});
    item->setIcon(0, KDrawHelper::loadIcon("folder"));
    item->setData(0, GroupIdRole, groupId);
    item->setData(0, FolderIdRole, id);
    return item;
}

/// Stands in for the folders that are too deep to be shown, and cannot be chosen.
QTreeWidgetItem *createCutSign()
{
    auto *item = new QTreeWidgetItem({KCfdFolderDialog::tr("Deeper folders are not shown")});
    item->setFlags(Qt::NoItemFlags);
    QFont font = item->font(0);
    font.setItalic(true);
    item->setFont(0, font);
    return item;
}

/// Without recursion, since a drive may nest its folders as deep as it likes. The folders are
/// visited in the order of the list, each before its siblings' subfolders. Each is taken out of
/// the map, so a reply whose folders hold one another still ends.
void addSubfolders(QTreeWidgetItem *root, QMap<QString, QList<QJsonObject>> &foldersByParent)
{
    const QString groupId = root->data(0, GroupIdRole).toString();
    QList<std::pair<QTreeWidgetItem *, int>> pending{{root, 0}};
    while (!pending.isEmpty()) {
        const auto [parent, level] = pending.takeLast();
        const QString parentId = parent->data(0, FolderIdRole).toString();
        if (level == kDeepestLevel) {
            if (foldersByParent.contains(parentId))
                parent->addChild(createCutSign());
            continue;
        }
        const QList<QJsonObject> folders = foldersByParent.take(parentId);
        QList<QTreeWidgetItem *> items;
        for (const QJsonObject &folder : folders)
            items << createItem(folder["name"].toString(), groupId, folder["id"].toString());
        parent->addChildren(items);
        for (auto it = items.crbegin(); it != items.crend(); ++it)
            pending.append({*it, level + 1});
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
    // Deep folders scroll into view sideways rather than being clipped, and a shallow tree still
    // fills the width (see eventFilter).
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->viewport()->installEventFilter(this);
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

bool KCfdFolderDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize)
        m_tree->header()->setMinimumSectionSize(m_tree->viewport()->width());
    return KLiteContentDlg::eventFilter(watched, event);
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
