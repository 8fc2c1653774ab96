#include "zeb/pluginconfig.h"

#include "zeb/dirs.h"
#include "zeb/profile.h"
#include "zeb/settings.h"

#include <QDir>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>

namespace zeb {
namespace {

/// Names come from pages too, and must not lead out of the plug-in folders.
bool isEnabled(const QString &name)
{
    static const QRegularExpression plainName("\\A[A-Za-z0-9_-]+\\z");
    return plainName.match(name).hasMatch()
           && KProfileSettings("plugins.ini").value("plugins/" + name, true).toBool();
}

QString packagePath(const QString &name)
{
    return dirs::frameworks("packages/" + name);
}

} // namespace

QString getLibFileName(const QString &moduleName)
{
    return getLibFilePrefix() + moduleName + ".so";
}

QString getLibFilePrefix()
{
    return "lib";
}

QLibrary *loadPluginModule(const QString &name, const QString &product)
{
    const QString folder = pluginconfig::getPluginPath(name, product);
    if (folder.isEmpty())
        return nullptr;

    static std::map<QString, std::unique_ptr<QLibrary>> libraries;
    std::unique_ptr<QLibrary> &library = libraries[name];
    if (!library)
        library = std::make_unique<QLibrary>(QDir(folder).filePath(getLibFileName(name)));
    return library->load() ? library.get() : nullptr;
}

bool pluginconfig::isPluginConfiged(const QString &name, const QString &product)
{
    return !getPluginPath(name, product).isEmpty()
           || (isEnabled(name) && QFileInfo(packagePath(name)).isDir());
}

QString pluginconfig::getPluginPath(const QString &name, const QString & /*product*/)
{
    if (!isEnabled(name))
        return {};
    for (const QString &folder :
         {profile::path("addons/" + name), dirs::frameworks("addons/" + name)}) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

bool pluginconfig::installPlugin(const QString &name)
{
    if (!getPluginPath(name, {}).isEmpty())
        return true;
    if (!isPluginConfiged(name, {}) || !QDir(profile::path()).mkpath("addons"))
        return false;

    // The folder gets its name last, so that half a copy never counts as installed.
    const QTemporaryDir staging(profile::path("addons/.installing-XXXXXX"));
    const QString copy = staging.filePath(name);
    std::error_code error;
    std::filesystem::copy(packagePath(name).toStdString(), copy.toStdString(),
                          std::filesystem::copy_options::recursive, error);
    return !error && QDir().rename(copy, profile::path("addons/" + name));
}

} // namespace zeb
