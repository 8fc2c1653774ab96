#pragma once

#include <QString>

/// Shell links. A `name` stands for "<name>.lnk" on the user's desktop.
class KDesktopShortcut
{
public:
    /// Replaces a link that is already there.
    static bool createDesktopShortCut(const QString &target, const QString &arguments,
                                      const QString &workingFolder, const QString &iconPath,
                                      const QString &description, const QString &linkFile,
                                      int iconIndex, QString &error);
    static bool resolveDesktopShortcut(const QString &name, QString &target, QString &arguments,
                                       QString &iconPath, int &iconIndex, QString &error);
    static bool deleteDesktopShortcut(const QString &name);
};
