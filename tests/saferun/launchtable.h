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

/// The version of Windows that the platform reports: the one it runs, or Windows 7, where only
/// programs are judged. Our layer is set to Windows 7 by the table itself.
enum class Windows { Current, Seven };

/// The bytes of each program.
using Programs = std::map<Program, std::string>;

/// Every extension that the table names but ".exe", which the platform opens with the opener, as
/// Windows would open them with their applications: a refusal then means that the checks refused.
/// The empty one stands for a file without an extension.
std::vector<std::wstring> registeredTypes();

/// Builds the installation, the documents and the registry values below `root` (a folder that
/// exists, in native form), runs every case that the platform can judge, and answers one line for
/// each case whose verdict is not what Windows answers. The current folder becomes "docs".
///
/// Each launch has the variable TABLE_RECORD name a file of its own, in which whatever starts notes
/// a line: its own path, the file that it was given and its current folder, separated by tabs, in
/// UTF-8 (the sample programs do so). `opener` is the program that opens documents, by the path
/// that it notes: a document that is launched must reach it, and nothing else may start.
std::vector<std::string> failedCases(const std::wstring &root, const Programs &programs,
                                     const std::wstring &opener, Platform platform,
                                     Windows windows = Windows::Current);

} // namespace launchtable
