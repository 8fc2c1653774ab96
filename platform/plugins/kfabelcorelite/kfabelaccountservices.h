#pragma once

#include "kfabelcorelite/kfabelcookies.h"

class KFabelAccountServices final : public IKFabelAccountServices
{
public:
    bool isLoggedIn() override;
    bool isLoginChanging() override;
    IKFabelCookies *cookies() override { return &m_cookies; }
    void registerLoginInfoListener(QObject *receiver, const char *slot) override;
    QStringList heldPrivileges(const QStringList &names) override;
    QMap<QString, QDateTime> productExpiry() override;
    QString userId() override;
    void login(const QVariantMap &arguments) override;
    void logout(const QVariantMap &arguments) override;

private:
    KFabelCookies m_cookies;
};
