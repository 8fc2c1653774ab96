#include <zeb/profile.h>

/// The resource shop is a product of its own. The shell's app runner stands for its window.
extern "C" void PluginLoaded()
{
    zeb::profile::recordShellCall("pluginLoaded", {{"name", "kfabelresource"}});
}
