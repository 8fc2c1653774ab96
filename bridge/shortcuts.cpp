// Desktop shortcuts, which open a diagram through the suite's launcher.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/pages/kvireosketcherypage.h"
#include "core/services/formencoding.h"

#include <kbase/xcom.h>
#include <tsulite/desktop/kdownloadfiledialog.h>
#include <zeb/dirs.h>

#include <QDir>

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

} // namespace

void KVireoSketcheryAPI::createShortcut(KxWebViewJSContext &context)
{
    const QString fileId = textArg(context, "fileid");
    if (fileId.isEmpty()) {
        answerPlainly(context, failedAnswer("fileid is empty"));
        return;
    }
    const auto link = kbase::createShellLink();
    if (!link)
        return;
    aimAtDiagram(*link, textArg(context, "type"), fileId, m_page ? m_page->groupId() : m_group.id);

    // The tab can close while the dialog is open: from here on, nothing of the bridge is touched.
    const QString name =
        KDownloadFileDialog::getSaveFileName(m_page, tr("Save As"), textArg(context, "name"), {});
    const auto file = kbase::persistFileOf(*link);
    if (name.isEmpty() || !file)
        return;

    const std::wstring path = QDir::toNativeSeparators(name + ".lnk").toStdWString();
    answerPlainly(context, SUCCEEDED(file->Save(path.c_str(), TRUE)) ? okAnswer()
                                                                     : failedAnswer(kWriteFailed));
}
