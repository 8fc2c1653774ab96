#pragma once

#include <QString>

namespace zeb::dirs {

/// The folder that holds the launcher and one folder for each installed version.
QString officeInstallRoot();
/// The program folder, or the entry `name` in it.
QString frameworks(const QString &name = {});
QString launchPath();
/// The program that desktop shortcuts start.
QString compactLaunchExePath();

// These lie in the profile and exist when they are returned.
QString officeHome();
QString officeData(bool allUsers = false);
QString downloadTemplates();

} // namespace zeb::dirs
