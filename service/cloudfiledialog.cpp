#include "service/cloudfiledialog.h"

#include "core/services/storemodules.h"

#include <tsulite/app/kpluginmanager.h>
#include <zeb/dirs.h>
#include <zeb/pluginconfig.h>

#include <QDir>
#include <QLibrary>

namespace {

constexpr char kPluginName[] = "kcloudfiledialog";

QString pluginDirectory()
{
    QString directory = kpluginconfig::getPluginPath(kPluginName, {});
    if (const KPluginManager *plugins = KPluginManager::getInstance();
        plugins && directory.isEmpty())
        directory = plugins->getPluginPath(kPluginName, true);
    return QDir::toNativeSeparators(directory);
}

bool isInInstallRoot(const QString &path)
{
    return QDir::toNativeSeparators(path).startsWith(
        QDir::toNativeSeparators(zeb::dirs::officeInstallRoot()));
}

QString resolveKcloudfiledialogModulePath()
{
    const QString fileName = zeb::getLibFileName(kPluginName);
    QString directory = pluginDirectory();
    if (fileName.isEmpty() || directory.isEmpty())
        return {};

    // A program that runs from elsewhere takes the dialog that came with it.
    if (const QString frameworks = zeb::dirs::frameworks({});
        isInInstallRoot(directory) && !isInInstallRoot(frameworks)) {
        directory = QDir::toNativeSeparators(QString("%1/addons/%2").arg(frameworks, kPluginName));
    }
    const QString path = directory + QDir::separator() + fileName;
    return QFile::exists(path) ? path : QString();
}

} // namespace

const QString &kcloudfiledialogModulePath()
{
    static const QString path = resolveKcloudfiledialogModulePath();
    return path;
}

std::unique_ptr<KCfdInputBoxBase> loadCfdInputBoxProxy()
{
    const QString &path = kcloudfiledialogModulePath();
    if (path.isEmpty())
        return nullptr;
    return std::unique_ptr<KCfdInputBoxBase>(
        callInterfaceExport<KCfdInputBoxBase>(QLibrary::resolve(path, "CreateCfdInputBoxProxy")));
}
