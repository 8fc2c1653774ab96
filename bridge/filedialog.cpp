// The suite's own file dialog, which offers the cloud beside local folders.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/modaldialogs.h"
#include "core/services/shellqueries.h"
#include "service/cloudfiledialog.h"

#include <vireohost/window/kvireomainwindow.h>
#include <zeb/product.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Shows the suite's open or save dialog for a script call and answers with what was chosen.
// showFileDialog() checks the arguments, has dialogOptions() turn them into the dialog's text
// options, and waits in runCloudFileDialog() until the dialog is done. The dialog leaves its
// outcome in a second option map, from which takeOpenedFiles() or takeSavedFile() makes the
// answer. Both also remember the folder for the diagram type, so that the next dialog of that type
// starts there.
KCfdInputBoxBase::Options dialogOptions(const QVariantMap &arguments, bool isOpenDialog,
                                        const QString &rememberedFolder)
{
    // Flags are passed as the texts "1" and "0". An argument that is missing takes the default:
    // without allowMultiSel the option is "1", without isShowRecentTab it is "0".
    const auto flag = [&arguments](const char *key, bool byDefault = false) {
        return arguments.value(key, byDefault).toBool() ? "1" : "0";
    };
    KCfdInputBoxBase::Options options{
        {"Title", arguments["title"].toString()},
        {"InitialDir", rememberedFolder},
        {"Filters", arguments["filters"].toString()},
        {"IsHideLocalTab", flag("isHideLocalTab")},
        {"IsConfirmOverwrite", isOpenDialog ? "0" : flag("isConfirmOverwrite")},
        {"AppName", zeb::appName()},
        {"AllowMultiSel", flag("allowMultiSel", true)},
        {"IsShowRecentTab", flag("isShowRecentTab")},
        {"IsShowCloudTab", flag("isShowCloudTab")},
        {"IsShowShareFolderTab", flag("isShowShareFolderTab")},
        {"IsShowCompanyCloudTab", flag("isShowCompanyCloudTab")},
        {"IsShowFavoriteTab", "0"},
        {"IsReturnCloudInfo", "0"},
        {"SupportPinFavorite", "0"},
        {"IsOpenDirDialog", "0"},
        {"returnFilePath", "1"},
        {"BusinessFrom", "FD_SK_ShowFileDlg"}};

    const auto passIfGiven = [&](const char *key, const char *option) {
        if (hasTexts(arguments, {key}))
            options.insert(option, arguments[key].toString());
    };
    // Must follow the list above: a folder given by the page replaces the remembered one, which
    // stays when none is given.
    passIfGiven("initialDir", "InitialDir");
    passIfGiven("confirmButton", "ConfirmButton");
    if (!isOpenDialog)
        passIfGiven("initialFileName", "InitialName");
    return options;
}

} // namespace

void KVireoSketcheryAPI::showFileDialog(KxWebViewJSContext &context)
{
    const QVariantMap arguments = parseContextArgs(context);
    if (!hasTexts(arguments, {"title", "filters"})) {
        answer(context, errorAnswer("title or filter is empty."));
        return;
    }
    const bool isOpenDialog = arguments["isOpenDlg"].toBool();
    // Anything but "mind" counts as "flow": "Mind" gives "mind", while "chart" or a missing type
    // gives "flow". So setDirByType() accepts the result.
    const QString type = arguments["type"].toString().toLower() == "mind" ? "mind" : "flow";

    if (hasModalDialog(this)) {
        answer(context, errorAnswer(kDialogOpen));
        return;
    }
    // Declared before the box, which gets its address, so that it is destroyed after the box.
    KCfdInputBoxBase::Options outcome;
    const std::unique_ptr<KCfdInputBoxBase> box = loadCfdInputBoxProxy();
    if (!box) {
        answer(context, errorAnswer("create input box failed."));
        return;
    }
    box->configure(0, 0, dialogOptions(arguments, isOpenDialog, getDirByType(type)), &outcome,
                   false);

    // Turns null if the bridge is destroyed during the wait. No member may be used after the wait
    // until this has been checked.
    const QPointer<KVireoSketcheryAPI> self(this);
    const std::optional<QStringList> chosen =
        runCloudFileDialog(this, *box, currentMainWindow(), isOpenDialog);
    if (!self) // The tab can close while the dialog is open.
        return;

    // No value means that another dialog was open and this one did not run; an empty list means
    // that the user chose nothing.
    if (!chosen)
        answer(context, errorAnswer(kDialogOpen));
    else if (chosen->isEmpty())
        answer(context, {{"result", "cancel"}});
    else if (isOpenDialog)
        answer(context, okAnswer({{"data", takeOpenedFiles(outcome["BatchOpenData"], type)}}));
    else
        answer(context, okAnswer({{"data", takeSavedFile(outcome["SaveFileName"], type)}}));
}

// Gives the page the whole object, or null when the text is no JSON object. The separators are
// replaced before parsing: C:\\docs\\a.skx becomes C:/docs/a.skx, while an escaped quote, with its
// single backslash, stays intact.
QJsonValue KVireoSketcheryAPI::takeOpenedFiles(QString batchOpenData, const QString &type)
{
    // In JSON text, a Windows separator is two backslashes.
    const QJsonDocument document =
        QJsonDocument::fromJson(batchOpenData.replace(R"(\\)", "/").toUtf8());
    if (!document.isObject())
        return {};
    const QJsonArray localItems = document["local"].toArray();
    for (const QJsonValue &item : localItems) {
        // Each local path overwrites the folder before it, so with several files the last one
        // decides.
        if (const QString path = item["path"].toString(); !path.isEmpty())
            setDirByType(QFileInfo(path).absolutePath(), type);
    }
    return document.object();
}

// This is a plain path, not JSON, so single backslashes are replaced: C:\docs\a.skx is returned as
// C:/docs/a.skx and C:/docs is remembered. An empty name leaves the remembered folder alone.
QString KVireoSketcheryAPI::takeSavedFile(QString fileName, const QString &type)
{
    fileName.replace('\\', '/');
    if (!fileName.isEmpty())
        setDirByType(QFileInfo(fileName).absolutePath(), type);
    return fileName;
}
