#include "zeb/dirs.h"

#include "zeb/profile.h"

#include <QDir>

#include <dlfcn.h>

namespace zeb::dirs {
namespace {

/// This library lies in the program folder, wherever the running program does.
QString findProgramFolder()
{
    Dl_info library{};
    dladdr(reinterpret_cast<void *>(&findProgramFolder), &library);
    return QFileInfo(QFile::decodeName(library.dli_fname)).canonicalPath();
}

QString profileFolder(const QString &name)
{
    QString folder = profile::path(name);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString officeInstallRoot()
{
    return QDir::cleanPath(frameworks("../.."));
}

QString frameworks(const QString &name)
{
    static const QString folder = findProgramFolder();
    return name.isEmpty() ? folder : folder + '/' + name;
}

QString launchPath()
{
    return officeInstallRoot();
}

QString compactLaunchExePath()
{
    return launchPath() + "/tsulaunch.exe";
}

QString officeHome()
{
    return profileFolder("office");
}

QString officeData(bool /*allUsers*/)
{
    return profileFolder("office/data");
}

QString downloadTemplates()
{
    return profileFolder("office/templates");
}

} // namespace zeb::dirs
