// Desktop shortcuts, which open a diagram through the suite's launcher.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/pages/kvireosketcherypage.h"
#include "core/services/formencoding.h"
#include "core/services/modaldialogs.h"

#include <kbase/xcom.h>
#include <zeb/dirs.h>

#include <QDir>
#include <QFileDialog>

#include <algorithm>

namespace {

enum LauncherIcon { FlowIcon = 1, MindIcon = 2 };

void aimAtDiagram(IShellLinkA &link, const QString &type, const QString &fileId,
                  const QString &groupId)
{
    const auto native = [](const QString &path) {
        return QDir::toNativeSeparators(path).toLocal8Bit();
    };
    const QString launcher = zeb::dirs::compactLaunchExePath();
    // Encoded, so that an id cannot add arguments of its own to the command line.
    const QString address =
        QString("plugin://%1?%2&%3")
            .arg(QString(type == "flow" ? "pageSketchery_Flow" : "pageSketchery_Mind"),
                 percentEncoded(fileId), percentEncoded(groupId));
    link.SetPath(native(launcher));
    link.SetWorkingDirectory(native(QFileInfo(launcher).absolutePath()));
    link.SetArguments(address.toLocal8Bit());
    link.SetIconLocation(native(launcher), type == "mind" ? MindIcon : FlowIcon);
}

/// Where the shortcut goes: the name that the dialog has given, with the extension of a link. The
/// dialog knows that extension and has asked before replacing a file of that name. Windows matches
/// names regardless of case, so a file whose name differs in case alone would be replaced too
/// without a question, and so would one that the added extension names: then the next free name is
/// taken.
QString shortcutPath(const QString &chosen)
{
    const QString path = chosen.endsWith(".lnk", Qt::CaseInsensitive) ? chosen : chosen + ".lnk";
    const QFileInfo target(path);
    const QStringList present = target.dir().entryList(QDir::AllEntries | QDir::Hidden
                                                       | QDir::System | QDir::NoDotAndDotDot);
    const auto isTaken = [&present](const QString &name, const QString &confirmed) {
        return std::any_of(present.begin(), present.end(), [&](const QString &entry) {
            return entry != confirmed && entry.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    const QString confirmed = path == chosen ? target.fileName() : QString();
    if (!isTaken(target.fileName(), confirmed))
        return path;

    const QString base = target.completeBaseName();
    for (int number = 1;; ++number) {
        const QString name = QString("%1(%2).lnk").arg(base, QString::number(number));
        if (!isTaken(name, {}))
            return target.dir().filePath(name);
    }
}

} // namespace

void KVireoSketcheryAPI::createShortcut(KxWebViewJSContext &context)
{
    const QString fileId = textArg(context, "fileid");
    if (fileId.isEmpty()) {
        answerPlainly(context, failedAnswer("fileid is empty"));
        return;
    }
    kbase::ComPtr<IShellLinkA> created = kbase::createShellLink();
    if (!created)
        return;
    // Kept by the answer, which a copy of the callable carries.
    const std::shared_ptr<IShellLinkA> link = std::move(created);
    aimAtDiagram(*link, textArg(context, "type"), fileId, m_page ? m_page->groupId() : m_group.id);

    const auto makeDialog = [&] {
        QFileDialog *dialog =
            newSaveFileDialog(m_page, tr("Save As"), textArg(context, "name"), {});
        dialog->setDefaultSuffix("lnk");
        return dialog;
    };
    const bool opened = openModalDialog(
        this, makeDialog, [this, context, link](QDialog &finished, int result) mutable {
            const QString chosen = chosenPath(finished, result);
            const auto file = kbase::persistFileOf(*link);
            if (chosen.isEmpty() || !file)
                return;
            const std::wstring path = QDir::toNativeSeparators(shortcutPath(chosen)).toStdWString();
            answerPlainly(context, SUCCEEDED(file->Save(path.c_str(), TRUE))
                                       ? okAnswer()
                                       : failedAnswer(kWriteFailed));
            publishResult(context);
        });
    if (!opened)
        answerPlainly(context, failedAnswer(kDialogOpen));
}
