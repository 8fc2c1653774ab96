#include "storelib/shortcuts/desktopshortcuts.h"

#include "core/services/filereplacement.h"

#include <tsulite/app/kfabelresnetworksdk.h>
#include <tsulite/desktop/kdesktopshortcut.h>
#include <zeb/dirs.h>

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

using namespace kfabelresnetwork;

namespace {

QString pathError(const QString &path)
{
    return "errorPath=" + path;
}

/// Empty for a name that a shortcut can have.
QString shortcutNameError(const QString &name)
{
    if (name.isEmpty())
        return "shortCutName empty";
    return isPlainFileName(name) ? QString() : pathError(name);
}

QString requestError(const QString &iconUrl, const ShortcutRequest &request)
{
    if (iconUrl.isEmpty())
        return "iconUrl empty";
    if (request.argument.isEmpty())
        return "argument empty";
    return shortcutNameError(request.name);
}

/// The page's folder as a path below the store's icon folder, once its links and ".." have been
/// followed. Empty when it lies elsewhere, or would take more than one new folder.
QString folderInIconDir(const QString &given)
{
    const QString iconDir = shortcutIconDir();
    if (given.isEmpty())
        return iconDir;
    // A page names its folder as Windows does.
    QString path = QString(given).replace('\\', '/');
    if (!QDir::isAbsolutePath(path))
        return {};
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);

    const QFileInfo folder(path);
    QString resolved = folder.canonicalFilePath();
    if (resolved.isEmpty()) {
        const QString parent = QFileInfo(folder.path()).canonicalFilePath();
        if (parent.isEmpty() || !isPlainFileName(folder.fileName()))
            return {};
        resolved = parent + '/' + folder.fileName();
    }
    const QString root = QFileInfo(iconDir).canonicalFilePath();
    const QString inside = QDir(root).relativeFilePath(resolved);
    if (root.isEmpty() || inside == ".." || inside.startsWith("../")
        || QDir::isAbsolutePath(inside))
        return {};
    return QDir::cleanPath(iconDir + '/' + inside);
}

/// Where the icon is to be saved, in a folder that exists. Empty, with the reason, when it can't.
QString prepareIconPath(const QString &iconUrl, const ShortcutRequest &request, QString &error)
{
    const QString fileName =
        request.iconFileName.isEmpty() ? iconUrl.section('/', -1) : request.iconFileName;
    // No name at all leads nowhere else, and is left for the download to fail on.
    if (!fileName.isEmpty() && !isPlainFileName(fileName)) {
        error = pathError(fileName);
        return {};
    }
    // Anywhere else, a page could put a script where it is run, or replace a document.
    const QString folder = folderInIconDir(request.iconFolder);
    if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))) {
        error = pathError(request.iconFolder.isEmpty() ? folder : request.iconFolder);
        return {};
    }
    return QDir::toNativeSeparators(folder + '/' + fileName);
}

void writeDesktopShortcut(const ShortcutRequest &request, const QString &iconPath,
                          const ShortcutCompletion &completion)
{
    if (!QFileInfo(iconPath).isFile()) {
        completion(false, iconPath + " not exists");
        return;
    }
    const QString target = zeb::dirs::compactLaunchExePath();
    const QString linkFile = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                             + QDir::separator() + request.name + ".lnk";
    QString error;
    const bool written = KDesktopShortcut::createDesktopShortCut(
        target, request.argument, QFileInfo(target).absolutePath(), iconPath, request.description,
        linkFile, 0, error);
    completion(written, written ? QString() : error);
}

} // namespace

void createDesktopShortcutWithIcon(QObject *owner, const QString &iconUrl,
                                   const ShortcutRequest &request,
                                   const ShortcutCompletion &completion)
{
    QString error = requestError(iconUrl, request);
    const QString iconPath = error.isEmpty() ? prepareIconPath(iconUrl, request, error) : QString();
    if (!error.isEmpty()) {
        completion(false, error);
        return;
    }

    DownloadArgs args;
    args.urls << iconUrl;
    args.savePath = iconPath;
    const QPointer<QObject> guard(owner);
    KFabelResNetworkSDK::startDownload(
        args,
        [guard, request, iconPath, completion](const QString &, const DownloadSuccessInfo &) {
            if (guard)
                writeDesktopShortcut(request, iconPath, completion);
        },
        [](const QString &, int) {},
        [guard, completion](const QString &, const DownloadFailInfo &failure) {
            if (guard)
                completion(false, failure.description);
        });
}

QString shortcutIconDir()
{
    const QString folder =
        QDir(zeb::dirs::officeData(false)).filePath(QDir::toNativeSeparators("fabelcommon/icon"));
    QDir().mkpath(folder);
    return folder;
}

bool resolveDesktopShortcutInfo(const QString &name, ShortcutInfo &info)
{
    info.errorText = shortcutNameError(name);
    return info.errorText.isEmpty()
           && KDesktopShortcut::resolveDesktopShortcut(name, info.target, info.targetArguments,
                                                       info.iconPath, info.iconIndex,
                                                       info.errorText);
}

bool removeDesktopShortcut(const QString &name, QString &errorText)
{
    if (isPlainFileName(name) && KDesktopShortcut::deleteDesktopShortcut(name))
        return true;
    errorText = "error, remove failed";
    return false;
}
