#include "core/addon.h"

// The module exports nothing: loading it starts the add-on, and unloading it ends it. This is the
// module's one static object, so that the order of start-up and teardown is AddOn's alone, and not
// the linker's.
static AddOn addOn;
