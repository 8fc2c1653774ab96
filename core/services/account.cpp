#include "core/services/account.h"

#include "core/services/reporting.h"
#include "core/services/storemodules.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kcoreapplication.h>

kacctoutsdk::KAccountSdkProxy *accountSdk()
{
    const KCoreApplication *app = KCoreApplication::instance();
    return app ? app->getAccountSDK() : nullptr;
}

const kacctoutsdk::KAccount *currentAccount()
{
    return accountSdk() ? accountSdk()->getAccount({}) : nullptr;
}

bool isAccountLoggedIn()
{
    return currentAccount() && currentAccount()->isLoggedIn();
}

namespace {

kacctoutsdk::AccountIdentity currentIdentity()
{
    const kacctoutsdk::KAccount *account = currentAccount();
    return account ? account->identity() : kacctoutsdk::AccountIdentity();
}

/// Asks the account itself rather than waiting to be told, so that a step that runs before the
/// news of a change has reached its listeners knows of it all the same. It also looks at every
/// state that the account service tells of: a sign-out and in again is a change.
quint64 accountGeneration()
{
    static kacctoutsdk::AccountIdentity known = currentIdentity();
    static quint64 generation = 0;
    static QObject library; // Takes the connection away when the library is unloaded.
    [[maybe_unused]] static const bool isWatching =
        accountSdk()
        && QObject::connect(accountSdk(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged,
                            &library, [] { accountGeneration(); });
    if (kacctoutsdk::AccountIdentity now = currentIdentity(); now != known) {
        known = std::move(now);
        ++generation;
    }
    return generation;
}

} // namespace

AccountStamp::AccountStamp()
    : m_generation(accountGeneration())
{
}

bool AccountStamp::isCurrent() const
{
    return m_generation == accountGeneration();
}

void logWorkOfEarlierAccount(const QString &work)
{
    logInfo(kModuleTag, QString("%1 ends: it began before the account changed").arg(work));
}

QString storeUserId()
{
    IKFabelAccountServices *services = getFabelAccountServices();
    return services ? services->userId() : QString();
}

QString getMembershipType()
{
    if (IKFabelAccountServices *services = getFabelAccountServices()) {
        const QMap<QString, QDateTime> products = services->productExpiry();
        for (const char *code : {"40", "12", "20"}) {
            if (products.contains(code))
                return code;
        }
    }
    return "10";
}
