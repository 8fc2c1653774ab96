/*
 * Lists a map of values as a tree in a dialog that deletes itself on closing. No pointer to it is
 * kept: dismiss finds it again among the top-level windows by owner and title, and present calls
 * dismiss first, so that a repeated call replaces the old dialog.
 */
#include "tsulite/lite/klitestandindlg.h"

#include "tsulite/app/kcoreapplication.h"
#include "tsulite/lite/klitestyle.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

constexpr int kWidth = 520;
constexpr int kTreeHeight = 300;

QWidget *mainWidget()
{
    const KCoreApplication *app = KCoreApplication::instance();
    return app ? app->mainWidget() : nullptr;
}

// The recursion ends by itself, since toMap() of a plain value is empty. {a: {b: 1}} gives a row
// `a` without a value and below it a row `b` with 1.
void addValues(QTreeWidgetItem *parent, const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        addValues(new QTreeWidgetItem(parent, {it.key(), it->toString().simplified()}),
                  it->toMap());
}

} // namespace

KLiteStandInDlg::KLiteStandInDlg(const QString &title, const QVariantMap &values, QWidget *owner)
    : KLiteContentDlg(owner ? owner : mainWidget())
    , m_owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(KLiteStyle::dpiScaled(kWidth));
    setTitle(title);
    setMainTitleText(tr("This product is not installed. The list shows what it was given."));
    setLeftButtonText(tr("Close"));

    auto *tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFixedHeight(KLiteStyle::dpiScaled(kTreeHeight));
    addValues(tree->invisibleRootItem(), values);
    tree->expandAll();
    setCustomContentWidget(tree);
}

void KLiteStandInDlg::present(const QString &title, const QVariantMap &values, QWidget *owner)
{
    dismiss(title, owner);
    (new KLiteStandInDlg(title, values, owner))->show();
}

void KLiteStandInDlg::dismiss(const QString &title, QWidget *owner)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<KLiteStandInDlg *>(window);
        // Compares with the owner as it was given, so a dialog that fell back to the main widget
        // matches only a null owner.
        if (dialog && dialog->m_owner == owner && dialog->windowTitle() == title)
            dialog->close();
    }
}
