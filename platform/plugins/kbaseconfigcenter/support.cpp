#include <zeb/settings.h>

/// The feature switches, for callers without Qt.
extern "C" int support(const char *feature)
{
    return zeb::zcap::support(feature);
}
