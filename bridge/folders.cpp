// The folder that is remembered for each type of diagram.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/exportfolders.h"
#include "core/services/modaldialogs.h"

#include <tsulite/app/kcoreapplication.h>

#include <QFileDialog>
#include <QSettings>

namespace {

// Keeps one folder for each diagram type and lets the user pick another. getDirByType() reads it
// through exportFolder(), and setDirByType() writes it to m_settings. selectDownloadDirPath()
// starts its dialog in the remembered folder, and stores and answers the choice once the dialog
// closes.
bool isDiagramType(const QString &type)
{
    return type == "flow" || type == "mind";
}

} // namespace

void KVireoSketcheryAPI::getDownloadDefaultPath(KxWebViewJSContext &context)
{
    answerPlainly(context, {{"defaultpath", getDirByType(textArg(context, "type"))}});
}

void KVireoSketcheryAPI::selectDownloadDirPath(KxWebViewJSContext &context)
{
    const QString type = textArg(context, "type");
    const QString startFolder = getDirByType(type);
    const KCoreApplication *app = KCoreApplication::instance();

    const auto makeDialog = [&] {
        return newFolderDialog(app ? app->mainWidget() : nullptr, tr("Select Dir"), startFolder);
    };
    const bool opened =
        openModalDialog(this, makeDialog,
                        [this, context, type, startFolder](QDialog &finished, int result) mutable {
                            const QString chosen = chosenPath(finished, result);
                            // Without a choice the start folder is stored again and answered, so
                            // the page gets the folder in force and no failure.
                            const QString folder = chosen.isEmpty() ? startFolder : chosen;
                            setDirByType(folder, type);
                            answerPlainly(context, {{"path", folder}});
                            publishResult(context);
                        });
    if (!opened)
        answerPlainly(context, failedAnswer(kDialogOpen));
}

QString KVireoSketcheryAPI::getDirByType(const QString &type) const
{
    return exportFolder(type);
}

void KVireoSketcheryAPI::setDirByType(const QString &folder, const QString &type)
{
    // The type serves as the settings key and can come straight from the page. The check keeps a
    // page from writing under other keys.
    if (isDiagramType(type))
        m_settings->setValue(type, folder);
}
