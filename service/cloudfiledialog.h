#pragma once

#include <kcloudfiledialog/kcfdinputboxbase.h>

#include <memory>

/// The library of the cloud file dialog, looked for once. Empty when the plug-in is missing.
const QString &kcloudfiledialogModulePath();

/// A new input box, or null when the plug-in is missing or does not load.
std::unique_ptr<KCfdInputBoxBase> loadCfdInputBoxProxy();
