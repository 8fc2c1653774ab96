#include "kcloudfiledialog/kcfdfolderdialog.h"
#include "kcloudfiledialog/kcfdinputboxbase.h"

#include <tsulite/app/jsonhelper.h>

#include <QFileDialog>
#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>

namespace {

/// Filters come in Qt's form, or as pairs in that of Windows: "Pictures|*.png;*.jpg|All|*".
QString toQtFilters(const QString &filters)
{
    if (!filters.contains('|'))
        return filters;
    const QStringList parts = filters.split('|');
    QStringList converted;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].section('(', 0, 0).trimmed();
        converted << QString("%1 (%2)").arg(name, parts[i + 1].split(';').join(' '));
    }
    return converted.join(";;");
}

QString batchOpenData(const QStringList &paths)
{
    QJsonArray items;
    for (const QString &path : paths)
        items << QJsonObject{{"path", QDir::toNativeSeparators(path)}};
    return JsonHelper::convertQJsonToString({{"local", items}});
}

/// Chooses a folder of the drive when "IsOpenDirDialog" is set, and local files otherwise. The
/// dialogs live on the heap because their parent may delete them during the wait.
class KCfdInputBox final : public KCfdInputBoxBase
{
public:
    void configure(int /*style*/, int /*flags*/, const Options &options, Options *result,
                   bool /*modeless*/) override
    {
        m_options = options;
        m_result = result;
    }

    QStringList run(QWidget *parent, bool isOpenDialog, std::function<void()> completion) override
    {
        const QStringList paths = isOn("IsOpenDirDialog") ? chooseDriveFolder(parent)
                                                          : chooseLocalFiles(parent, isOpenDialog);
        if (completion)
            completion();
        return paths;
    }

private:
    bool isOn(const QString &option) const { return m_options.value(option) == "1"; }

    void report(const Options &result) const
    {
        if (m_result)
            m_result->insert(result);
    }

    QStringList chooseDriveFolder(QWidget *parent) const
    {
        const QPointer dialog(new KCfdFolderDialog(parent));
        const auto cleanUp = qScopeGuard([&dialog] { delete dialog; });
        dialog->setTitle(m_options["Title"]);
        if (m_options.contains("ConfirmButton"))
            dialog->setLeftButtonText(m_options["ConfirmButton"]);
        if (dialog->exec() != KLiteContentDlg::LeftButton || !dialog)
            return {};

        const auto [groupId, id, path] = *dialog->chosenFolder();
        report({{"CloudFilePath", path}, {"CloudGroupIds", groupId}, {"CloudFileIds", id}});
        return {path};
    }

    QStringList chooseLocalFiles(QWidget *parent, bool isOpenDialog) const
    {
        const QPointer dialog(createFileDialog(parent, isOpenDialog));
        const auto cleanUp = qScopeGuard([&dialog] { delete dialog; });
        if (dialog->exec() != QDialog::Accepted || !dialog)
            return {};

        const QStringList paths = dialog->selectedFiles();
        if (isOpenDialog)
            report({{"BatchOpenData", batchOpenData(paths)}});
        else
            report({{"SaveFileName", paths.value(0)}});
        return paths;
    }

    QFileDialog *createFileDialog(QWidget *parent, bool isOpenDialog) const
    {
        auto *dialog = new QFileDialog(parent, m_options["Title"], m_options["InitialDir"],
                                       toQtFilters(m_options["Filters"]));
        if (isOpenDialog) {
            dialog->setFileMode(isOn("AllowMultiSel") ? QFileDialog::ExistingFiles
                                                      : QFileDialog::ExistingFile);
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setOption(QFileDialog::DontConfirmOverwrite, !isOn("IsConfirmOverwrite"));
            dialog->selectFile(m_options["InitialName"]);
        }
        if (m_options.contains("ConfirmButton"))
            dialog->setLabelText(QFileDialog::Accept, m_options["ConfirmButton"]);
        return dialog;
    }

    Options m_options;
    Options *m_result = nullptr;
};

} // namespace

extern "C" KCfdInputBoxBase *CreateCfdInputBoxProxy()
{
    return new KCfdInputBox;
}
