#include "service/entitlements.h"

#include "core/services/storemodules.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kloginservice.h>

#include <QJsonObject>

bool isPersonalAccount()
{
    const KCoreApplication *app = KCoreApplication::instance();
    const KLoginService *login = app ? app->loginService() : nullptr;
    if (!login)
        return true;
    KLoginUserInfo user;
    login->fillUserInfo(user);
    return user.companyId.toULongLong() == 0;
}

QJsonArray queryHeldPrivileges()
{
    IKFabelAccountServices *account = getFabelAccountServices();
    if (!account)
        return {};
    return QJsonArray::fromStringList(account->heldPrivileges(
        {"sketchery_quelm", "sketchery_fabel", "sketchery_super", "mind_function", "flow_function",
         "fabel_mind", "fabel_sketchery", "fabel_picture", "fabel_icon"}));
}

QJsonArray queryMerchandiseSkuExpiry(const QStringList &products)
{
    IKFabelAccountServices *account = getFabelAccountServices();
    if (!account)
        return {};
    const QMap<QString, QDateTime> expiry = account->productExpiry();
    QJsonArray skus;
    for (const QString &key : products) {
        if (expiry.contains(key))
            skus << QJsonObject{{"sku_key", key}, {"expire_time", expiry[key].toSecsSinceEpoch()}};
    }
    return skus;
}
