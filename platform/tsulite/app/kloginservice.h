#pragma once

#include <QObject>

struct KLoginUserInfo
{
    QString userId;
    QString companyId; ///< Decimal; empty or "0" for a personal account.
};

/// The host's view of who is signed in.
class KLoginService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isLoggedIn() const;
    void fillUserInfo(KLoginUserInfo &info) const;

signals:
    /// Comes before `KAccountSdkProxy::currentAccountChanged` reaches anybody else.
    void userInfoChange(int loggedIn);
};
