#include "tsulite/app/kpluginmanager.h"

#include "tsulite/app/kcoreapplication.h"

#include <zeb/pluginconfig.h>
#include <zeb/profile.h>

#include <QLibrary>
#include <QSettings>

KPlugin::KPlugin(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

bool KPlugin::load(int /*flags*/, int /*mode*/)
{
    if (m_loaded)
        return true;
    QLibrary *library = zeb::loadPluginModule(m_name, {});
    if (!library)
        return false;
    m_loaded = true;
    if (const QFunctionPointer pluginLoaded = library->resolve("PluginLoaded"))
        pluginLoaded();
    return true;
}

bool KPlugin::getLocalAttr(Attribute &attribute) const
{
    const QString folder = kpluginconfig::getPluginPath(m_name, {});
    if (folder.isEmpty())
        return false;
    const QSettings file(folder + "/plugin.ini", QSettings::IniFormat);
    attribute.featureList = file.value("featureList").toStringList().join(',');
    return true;
}

KPluginManager *KPluginManager::getInstance()
{
    const KCoreApplication *app = KCoreApplication::instance();
    return app ? app->getPluginMgr() : nullptr;
}

KPlugin *KPluginManager::getPlugin(const QString &name)
{
    if (!kpluginconfig::isPluginConfiged(name, {}))
        return nullptr;
    KPlugin *&plugin = m_plugins[name];
    if (!plugin)
        plugin = new KPlugin(name, this);
    return plugin;
}

QString KPluginManager::getPluginPath(const QString &name, bool /*installedOnly*/) const
{
    return kpluginconfig::getPluginPath(name, {});
}

QString KPluginManager::getPluginResourcePath(const QString &name, bool installedOnly) const
{
    return getPluginPath(name, installedOnly);
}

bool KPluginManager::runPlugin(const QString &name, const QVariantMap &params)
{
    KPlugin *plugin = getPlugin(name);
    if (!plugin || !plugin->load(0, 1))
        return false;
    const auto run = reinterpret_cast<void (*)(const QVariantMap &)>(
        zeb::loadPluginModule(name, {})->resolve("RunPlugin"));
    if (!run)
        return false;
    zeb::profile::recordShellCall("runPlugin", {{"name", name}, {"params", params}});
    run(params);
    return true;
}

void KPluginManager::registerPluginInstanceObject(const QString &name, QObject *object)
{
    object->setParent(this);
    m_instanceObjects.insert(name, object);
    emit pluginInstanceObjectRegisted(name);
}

QObject *KPluginManager::getPluginInstanceObject(const QString &name) const
{
    return m_instanceObjects.value(name);
}

KLibraries *KLibraries::getInstance()
{
    static KLibraries libraries;
    return &libraries;
}

bool KLibraries::load(const QString &name, const QString & /*product*/)
{
    KPluginManager *manager = KPluginManager::getInstance();
    KPlugin *plugin = manager ? manager->getPlugin(name) : nullptr;
    return plugin && plugin->load(0, 1);
}
