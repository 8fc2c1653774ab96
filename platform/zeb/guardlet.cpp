#include "zeb/guardlet.h"

#include "zeb/profile.h"

#include <QDir>
#include <QProcess>
#include <QUrl>

namespace zeb::guardlet {

bool KProcess::StartDetach(const QString &program, const QStringList &arguments,
                           const QString &workingDirectory, qint64 *processId)
{
    profile::recordShellCall("StartDetach", {{"program", program}, {"arguments", arguments}});
    // Callers join paths as Windows does.
    const QString path = QString(program).replace('\\', '/');
    return QProcess::startDetached(path, arguments, workingDirectory, processId);
}

bool KProcess::checkLocalFileSafe(const QString &path)
{
    const auto isLauncher = [](const QString &name) {
        return name.endsWith(".desktop", Qt::CaseInsensitive);
    };
    // The Windows interface would read a backslash or a quote as part of another path.
    if (!QDir::isAbsolutePath(path) || path.contains('\\') || path.contains('"'))
        return false;
    const QFileInfo file(QFileInfo(QDir::cleanPath(path)).canonicalFilePath());
    return file == QFileInfo(path) && file.isFile() && !file.isExecutable() && !isLauncher(path)
           && !isLauncher(file.fileName());
}

bool KProcess::checkUrl(const QString &url)
{
    const QUrl parsed(url);
    return parsed.isValid() && !parsed.host().isEmpty()
           && (parsed.scheme() == "http" || parsed.scheme() == "https");
}

bool exploreTo(const QString &path, bool select)
{
    profile::recordShellCall("exploreTo", {{"path", path}, {"select", select}});
    const QString folder = QFileInfo(path).absolutePath();
    return QFileInfo(folder).isDir() && openOnDesktop(folder);
}

bool openOnDesktop(const QString &target)
{
    if (!target.startsWith('/') && !KProcess::checkUrl(target))
        return false;
    profile::recordShellCall("openOnDesktop", {{"target", target}});
    return QProcess::startDetached("xdg-open", {target});
}

} // namespace zeb::guardlet
