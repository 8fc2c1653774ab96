#pragma once

#include <windows.h>

namespace saferun {

/// The hive of the user who is logged on to this session, even when the process runs under another
/// account. It stays open; null when it cannot be opened.
HKEY openCurrentUserHive();

} // namespace saferun
