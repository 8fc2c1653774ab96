/*
 * Writes, reads and removes .lnk files through the Windows shell's link object. Creating takes the
 * link's path as given, while reading and deleting build it from a bare name with desktopLink, so
 * a link saved elsewhere is out of their reach. `error` is set only when a call fails.
 */
#include "tsulite/desktop/kdesktopshortcut.h"

#include <kbase/xcom.h>

#include <QDir>
#include <QStandardPaths>

namespace {

QString desktopLink(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + '/' + name + ".lnk";
}

} // namespace

bool KDesktopShortcut::createDesktopShortCut(const QString &target, const QString &arguments,
                                             const QString &workingFolder, const QString &iconPath,
                                             const QString &description, const QString &linkFile,
                                             int iconIndex, QString &error)
{
    const auto link = kbase::createShellLink();
    link->SetPath(qUtf8Printable(target));
    link->SetArguments(qUtf8Printable(arguments));
    link->SetWorkingDirectory(qUtf8Printable(workingFolder));
    link->SetIconLocation(qUtf8Printable(iconPath), iconIndex);
    link->SetDescription(qUtf8Printable(description));

    // Save does not create folders, so the link's own must exist first; mkpath also succeeds when
    // it is already there.
    QDir().mkpath(QFileInfo(linkFile).absolutePath());
    if (SUCCEEDED(kbase::persistFileOf(*link)->Save(linkFile.toStdWString().c_str(), TRUE)))
        return true;
    error = "the shortcut could not be written";
    return false;
}

bool KDesktopShortcut::resolveDesktopShortcut(const QString &name, QString &target,
                                              QString &arguments, QString &iconPath, int &iconIndex,
                                              QString &error)
{
    const auto link = kbase::createShellLink();
    if (FAILED(kbase::persistFileOf(*link)->Load(desktopLink(name).toStdWString().c_str(),
                                                 STGM_READ))) {
        error = "the shortcut could not be read";
        return false;
    }

    constexpr int kLongestText = 4 * UINT16_MAX;
    // One buffer serves all three getters, so each text is copied out before the next call
    // overwrites it. fromUtf8 stops at the first null byte, which keeps the rest of the buffer out
    // of the string.
    QByteArray text(kLongestText, '\0');
    link->GetPath(text.data(), text.size(), nullptr, 0);
    target = QString::fromUtf8(text.constData());
    link->GetArguments(text.data(), text.size());
    arguments = QString::fromUtf8(text.constData());
    link->GetIconLocation(text.data(), text.size(), &iconIndex);
    iconPath = QString::fromUtf8(text.constData());
    return true;
}

bool KDesktopShortcut::deleteDesktopShortcut(const QString &name)
{
    // Also false when there was no such link.
    return QFile::remove(desktopLink(name));
}
