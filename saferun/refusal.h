#pragma once

namespace saferun {

/// Why the checks refused the calling thread's last launch, in a few words, or null when they
/// passed it. A launch that passed and failed in the shell leaves the shell's own error.
const char *lastRefusal();

/// Notes why the checks refuse, and answers false.
bool refuse(const char *why);
void clearRefusal();

} // namespace saferun
