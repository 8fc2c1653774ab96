#pragma once

#include <QString>

class QLibrary;

namespace zeb {

QString getLibFileName(const QString &moduleName);
/// What `getLibFileName` puts before a module's name.
QString getLibFilePrefix();

/// Loads a plug-in's library for good. Null when the plug-in is absent or does not load.
QLibrary *loadPluginModule(const QString &name, const QString &product);

/// A plug-in is configured when the suite ships it and "plugins.ini" does not turn it off. One
/// that ships in "packages" has no path until it has been installed into the profile.
namespace pluginconfig {

bool isPluginConfiged(const QString &name, const QString &product);
/// The plug-in's folder, or nothing when it is absent or not installed yet.
QString getPluginPath(const QString &name, const QString &product);
/// True when the plug-in is installed afterwards.
bool installPlugin(const QString &name);

} // namespace pluginconfig

} // namespace zeb

namespace kpluginconfig = zeb::pluginconfig;
