#include "core/services/account.h"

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
