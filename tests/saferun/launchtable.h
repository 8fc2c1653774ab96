#pragma once

// The launch checks' table of cases, in plain C++ and Win32, so that it runs both on our own layer
// and on a real Win32.

#include <map>
#include <string>
#include <vector>

namespace launchtable {

enum Program {
    Signed,        ///< by the maker
    Tampered,      ///< signed by the maker, and changed afterwards
    ForeignSigned, ///< by someone whose root is trusted, under a name close to the maker's
    SelfSigned,    ///< under the maker's name, by a root that nobody trusts
    Unnamed,       ///< by the maker, with a certificate that has no common name
    Mailed,        ///< by the maker, with a certificate named only by its alternative e-mail
    Listed,        ///< unsigned, with its digest in a hash list
    Unlisted,      ///< unsigned
};

enum class Platform { OurLayer, RealWin32 };

/// The bytes of each program.
using Programs = std::map<Program, std::string>;

/// Builds the installation, the documents and the registry values below `root` (a folder that
/// exists, in native form), runs every case that the platform can judge, and answers one line for
/// each case whose verdict is not what Windows answers. The current folder becomes "docs".
std::vector<std::string> failedCases(const std::wstring &root, const Programs &programs,
                                     Platform platform);

} // namespace launchtable
