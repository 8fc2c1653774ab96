#include "tsulite/app/kloginservice.h"

#include "tsulite/app/kaccountsdkproxy.h"

bool KLoginService::isLoggedIn() const
{
    return kacctoutsdk::KAccount().isLoggedIn();
}

void KLoginService::fillUserInfo(KLoginUserInfo &info) const
{
    const kacctoutsdk::AccountInfo account = kacctoutsdk::KAccount().info();
    info = {account.userId, account.companyId};
}
