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

/// The account under which a piece of work began. Work that waits for the network takes one when
/// it starts and checks it at each later step: once somebody else is signed in, or nobody is, the
/// work ends there. So nothing that the previous user asked for reaches the next user's pages, and
/// nothing is sent for the previous user with the next user's cookie.
class AccountStamp
{
public:
    AccountStamp();
    /// False once the account's identity (`kacctoutsdk::AccountIdentity`: the signed-in state, the
    /// user, the company and the cookie) has changed since the stamp.
    bool isCurrent() const;

private:
    quint64 m_generation;
};

/// Logs that `work` has ended there, unfinished, because the account has changed.
void logWorkOfEarlierAccount(const QString &work);

/// A step of such work, made now: it runs only while the account of now is still signed in.
template<class Step>
auto onSameAccount(const QString &work, Step step)
{
    return [account = AccountStamp(), work, step = std::move(step)](auto &&...arguments) {
        if (account.isCurrent())
            step(std::forward<decltype(arguments)>(arguments)...);
        else
            logWorkOfEarlierAccount(work);
    };
}

/// The user id that the store core knows; empty without it.
QString storeUserId();
/// The best of the membership codes that the user holds, expired or not.
QString getMembershipType();
