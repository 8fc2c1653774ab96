#pragma once

#include <QString>

/// The file of a sibling module: where it was loaded from, or else where it would be.
QString GetModulePath(const QString &moduleName);
/// Empty for a plug-in that is not installed.
QString pluginLibraryPath(const QString &pluginName);
/// Where a plug-in's library belongs in the suite's add-on folder, and whether it is there.
bool addonLibraryPath(const QString &pluginName, QString &path);

QString getModuleFilePath();
QString getModuleDirPath();
QString getModuleName();
QString getModuleVersion();
