#pragma once

#include <QString>

namespace kacctoutsdk {
class KAccount;
class KAccountSdkProxy;
} // namespace kacctoutsdk

// Both are null when the application has no account service.
kacctoutsdk::KAccountSdkProxy *accountSdk();
const kacctoutsdk::KAccount *currentAccount();

bool isAccountLoggedIn();

/// The user id that the store core knows; empty without it.
QString storeUserId();
/// The best of the membership codes that the user holds, expired or not.
QString getMembershipType();
