#pragma once

#include <string>

namespace saferun {

/// True for a valid Authenticode signature, on every version of Windows.
bool winVerifyTrustFile(const std::wstring &path);

/// The display name of the first signer, whether or not the signature is valid.
bool getSignerName(const std::wstring &path, std::wstring &name);

/// The maker's two signer names are "SignerName" and "SignerNameAlt" under the suite's common key
/// in the machine's hive, where a user cannot change them.
bool isSignedByMaker(const std::wstring &path);

} // namespace saferun
