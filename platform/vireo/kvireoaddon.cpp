/*
 * Loads an add-on's shared library by name and unloads it with the owning object.
 */
#include "vireo/kvireoaddon.h"

#include <zeb/dirs.h>
#include <zeb/pluginconfig.h>

#include <QFile>

#include <dlfcn.h>

KVireoAddOn::~KVireoAddOn()
{
    if (m_library)
        dlclose(m_library);
}

bool KVireoAddOn::load(const QString &name, QString *error)
{
    const QString path = zeb::dirs::frameworks("addons/" + name + '/' + zeb::getLibFileName(name));
    // RTLD_NOW makes an unresolved function fail here, with a message for the caller, and not at
    // its first use.
    m_library = dlopen(QFile::encodeName(path), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        *error = "cannot load the add-on: " + QString::fromLocal8Bit(dlerror());
    return m_library;
}
