// The folder that is remembered for each type of diagram.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/desktop/kdownloadfiledialog.h>

#include <QSettings>
#include <QStandardPaths>

namespace {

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

    const QPointer<KVireoSketcheryAPI> self(this);
    const QString chosen = KDownloadFileDialog::getExistingDirectory(
        app ? app->mainWidget() : nullptr, tr("Select Dir"), startFolder,
        QFileDialog::ShowDirsOnly);
    if (!self) // The tab can close while the dialog is open.
        return;

    const QString folder = chosen.isEmpty() ? startFolder : chosen;
    setDirByType(folder, type);
    answerPlainly(context, {{"path", folder}});
}

QString KVireoSketcheryAPI::getDirByType(const QString &type) const
{
    const QString folder = isDiagramType(type) ? m_settings->value(type).toString() : QString();
    if (folder.isEmpty() || folder == "NotExist")
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return folder;
}

void KVireoSketcheryAPI::setDirByType(const QString &folder, const QString &type)
{
    if (isDiagramType(type))
        m_settings->setValue(type, folder);
}
