#pragma once

#include <string>

namespace saferun {

/// In lower case; empty when the file cannot be read.
std::string sha256HexOfFile(const std::wstring &path);

/// True when the lists below `root` hold the file's digest; a miss is logged. The lists are read
/// only until they have yielded a digest.
bool loadHashLists(const std::wstring &path, const std::wstring &root);

} // namespace saferun
