#pragma once

#include <QString>

#include <functional>

class QObject;

// Desktop shortcuts that start the suite's launcher with an argument. Their names, and those of
// their icon files, come from pages: one that would lead out of its folder is refused, and so is an
// icon folder outside `shortcutIconDir()`.

struct ShortcutRequest
{
    QString name;
    QString argument;
    QString iconFileName; ///< By default the last part of the icon's address.
    QString iconFolder;   ///< `shortcutIconDir()` or a folder inside it, by default the former.
    QString description;
};

struct ShortcutInfo
{
    QString errorText;
    QString target;
    QString targetArguments;
    QString iconPath;
    int iconIndex = 0;
};

using ShortcutCompletion = std::function<void(bool success, const QString &message)>;

/// Downloads the icon and then writes the shortcut. The completion is called once, before this
/// returns when the request is refused. An owner that is gone by then gets no shortcut and no call.
void createDesktopShortcutWithIcon(QObject *owner, const QString &iconUrl,
                                   const ShortcutRequest &request,
                                   const ShortcutCompletion &completion);

/// Creates the folder when it is missing.
QString shortcutIconDir();

bool resolveDesktopShortcutInfo(const QString &name, ShortcutInfo &info);
bool removeDesktopShortcut(const QString &name, QString &errorText);
