#pragma once

#include <QStringList>

/// Process safety: what may be opened, and the ways out to the desktop. Each launch is noted in
/// "logs/shell.jsonl".
namespace zeb::guardlet {

class KProcess
{
public:
    static bool StartDetach(const QString &program, const QStringList &arguments,
                            const QString &workingDirectory, qint64 *processId);
    /// True for an existing regular file that the desktop would show rather than run.
    static bool checkLocalFileSafe(const QString &path);
    /// True for a well-formed http or https address with a host.
    static bool checkUrl(const QString &url);
};

/// Shows the file's folder in the file manager.
bool exploreTo(const QString &path, bool select);

/// Hands an absolute path or an address to xdg-open.
bool openOnDesktop(const QString &target);

} // namespace zeb::guardlet
