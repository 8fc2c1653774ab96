#include "kfabelcorelite/kfabelaccountservices.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kcoreapplication.h>
#include <zeb/settings.h>

namespace {

constexpr char kAccountFile[] = "account.ini";

kacctoutsdk::KAccountSdkProxy *accountSdk()
{
    const KCoreApplication *app = KCoreApplication::instance();
    return app ? app->getAccountSDK() : nullptr;
}

} // namespace

bool KFabelAccountServices::isLoggedIn()
{
    return kacctoutsdk::KAccount().isLoggedIn();
}

bool KFabelAccountServices::isLoginChanging()
{
    return zeb::KProfileSettings(kAccountFile).value("account/switching").toBool();
}

void KFabelAccountServices::registerLoginInfoListener(QObject *receiver, const char *slot)
{
    if (accountSdk())
        QObject::connect(accountSdk(), SIGNAL(currentAccountChanged()), receiver, slot);
}

QStringList KFabelAccountServices::heldPrivileges(const QStringList &names)
{
    if (!isLoggedIn())
        return {};
    const QStringList granted =
        zeb::KProfileSettings(kAccountFile).value("account/privileges").toStringList();
    QStringList held;
    std::copy_if(names.begin(), names.end(), std::back_inserter(held),
                 [&granted](const QString &name) { return granted.contains(name); });
    return held;
}

QMap<QString, QDateTime> KFabelAccountServices::productExpiry()
{
    if (!isLoggedIn())
        return {};
    zeb::KProfileSettings account(kAccountFile);
    account.beginGroup("products");
    QMap<QString, QDateTime> products;
    for (const QString &key : account.childKeys())
        products.insert(key, QDateTime::fromSecsSinceEpoch(account.value(key).toLongLong()));
    return products;
}

QString KFabelAccountServices::userId()
{
    return kacctoutsdk::KAccount().info().userId;
}

void KFabelAccountServices::login(const QVariantMap &arguments)
{
    if (accountSdk())
        accountSdk()->login(arguments);
}

void KFabelAccountServices::logout(const QVariantMap & /*arguments*/)
{
    if (accountSdk())
        accountSdk()->logout();
}
