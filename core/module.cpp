#include "core/addon.h"

// The module exports nothing: loading it starts the add-on, and unloading it ends it. Singletons
// that come into being later are destroyed before this object, and the drive client after it.
static AddOn addOn;
