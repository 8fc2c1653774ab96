#include "tsulite/desktop/kdownloadfiledialog.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// The dialog lives on the heap because its parent may delete it during the wait.
QString runAndDelete(QPointer<QFileDialog> dialog)
{
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString path = dialog && accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog;
    return path;
}

} // namespace

QString KDownloadFileDialog::getSaveFileName(QWidget *parent, const QString &caption,
                                             const QString &fileName, const QString &filter)
{
    auto *dialog = new QFileDialog(parent, caption, fileName, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // As on Windows, a name without an extension gets the filter's.
    dialog->setDefaultSuffix(QRegularExpression(R"(\*\.(\w+))").match(filter).captured(1));
    return runAndDelete(dialog);
}

QString KDownloadFileDialog::getExistingDirectory(QWidget *parent, const QString &caption,
                                                  const QString &directory,
                                                  QFileDialog::Options options)
{
    auto *dialog = new QFileDialog(parent, caption, directory);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(options);
    return runAndDelete(dialog);
}
