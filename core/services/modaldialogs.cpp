#include "core/services/modaldialogs.h"

#include <kcloudfiledialog/kcfdinputboxbase.h>

#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The view holds the number of its open dialog. A property goes with its object, so no other
// object can ever find a claim that was left behind.
constexpr char kClaimProperty[] = "kvireosketcheryModalDialog";

/// The view's claim on its one dialog, or none when it has one open already.
class DialogClaim
{
public:
    explicit DialogClaim(QObject *view)
        : m_view(view)
    {
        static quint64 lastNumber = 0;
        if (view && !hasModalDialog(view)) {
            m_number = ++lastNumber;
            view->setProperty(kClaimProperty, m_number);
        }
    }

    bool isHeld() const { return m_number != 0; }

    void release()
    {
        if (m_view && m_number != 0 && m_view->property(kClaimProperty).toULongLong() == m_number)
            m_view->setProperty(kClaimProperty, QVariant());
        m_number = 0;
    }

private:
    QPointer<QObject> m_view;
    quint64 m_number = 0;
};

/// Releases the claim when it goes out of scope.
class ScopedClaim : public DialogClaim
{
public:
    using DialogClaim::DialogClaim;
    ~ScopedClaim() { release(); }
    Q_DISABLE_COPY_MOVE(ScopedClaim)
};

} // namespace

bool hasModalDialog(const QObject *view)
{
    return view && view->property(kClaimProperty).isValid();
}

bool openModalDialog(QObject *view, const std::function<QDialog *()> &makeDialog,
                     std::function<void(QDialog &dialog, int result)> done)
{
    auto claim = std::make_shared<DialogClaim>(view);
    QDialog *dialog = claim->isHeld() ? makeDialog() : nullptr;
    if (!dialog)
        return false;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QObject::destroyed, view, [claim] { claim->release(); });
    // Nobody would hear its answer any more.
    QObject::connect(view, &QObject::destroyed, dialog, &QObject::deleteLater);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    QObject::connect(dialog, &QDialog::finished, view,
                     [claim, dialog, done = std::move(done)](int result) {
                         if (!claim->isHeld()) // Finished once already.
                             return;
                         // Released first: the answer may ask for the next dialog at once.
                         claim->release();
                         if (done)
                             done(*dialog, result);
                     });
    dialog->open();
    return true;
}

std::optional<int> execModalDialog(QObject *view, QDialog *dialog)
{
    const QPointer<QDialog> guard(dialog);
    const ScopedClaim claim(view);
    if (!dialog || !claim.isHeld()) {
        delete dialog;
        return std::nullopt;
    }
    const int result = dialog->exec();
    delete guard;
    return result;
}

std::optional<QStringList> runCloudFileDialog(QObject *view, KCfdInputBoxBase &box, QWidget *parent,
                                              bool isOpenDialog)
{
    const ScopedClaim claim(view);
    if (!claim.isHeld())
        return std::nullopt;
    return box.run(parent, isOpenDialog, {});
}

QFileDialog *newSaveFileDialog(QWidget *parent, const QString &caption, const QString &fileName,
                               const QString &filter)
{
    auto *dialog = new QFileDialog(parent, caption, fileName, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QRegularExpression(R"(\*\.(\w+))").match(filter).captured(1));
    return dialog;
}

QFileDialog *newFolderDialog(QWidget *parent, const QString &caption, const QString &folder)
{
    auto *dialog = new QFileDialog(parent, caption, folder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

QString chosenPath(QDialog &dialog, int result)
{
    const auto *files = qobject_cast<QFileDialog *>(&dialog);
    return files && result == QDialog::Accepted ? files->selectedFiles().value(0) : QString();
}
