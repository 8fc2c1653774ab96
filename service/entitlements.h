#pragma once

#include <QJsonArray>
#include <QStringList>

/// True unless the login service names a company.
bool isPersonalAccount();

// The lists are empty without the store core.

/// Those of the diagram and store privileges that the user holds.
QJsonArray queryHeldPrivileges();
/// {"sku_key", "expire_time"} for each of the products that the user holds, in the order given.
QJsonArray queryMerchandiseSkuExpiry(const QStringList &products = {"12", "20", "40", "vip_pro",
                                                                    "vip_pro_plus"});
