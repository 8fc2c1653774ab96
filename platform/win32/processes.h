#pragma once

#include <sys/types.h>

#include <optional>

namespace win32 {

/// The user whom the calling thread impersonates, if any.
std::optional<uid_t> impersonatedUser();

} // namespace win32
