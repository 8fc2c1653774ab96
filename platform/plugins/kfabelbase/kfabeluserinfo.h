#pragma once

#include "kfabelbase/ikfabeluserinfo.h"

#include <QObject>
#include <QPointer>

#include <optional>

class IKFabelNetWork;

class KFabelUserInfo final : public QObject, public IKFabelUserInfo
{
    Q_OBJECT

public:
    explicit KFabelUserInfo(IKFabelNetWork &network);

    bool findConsumer(const QString &moduleName, KUserInfoConsumer &consumer) override;
    void registerConsumer(const KUserInfoConsumer &consumer) override;
    void queryAccountState(const QString &moduleName,
                           std::function<void(const IUserInfoQueryResult &)> onResult,
                           bool forceUpdate) override;
    void refresh(bool forceUpdate) override;
    void addListener(const QString &moduleName, IUserInfoListener *listener,
                     QObject *owner) override;

private:
    void setState(const QString &state);

    IKFabelNetWork &m_network;
    QMap<QString, KUserInfoConsumer> m_consumers;
    QMap<IUserInfoListener *, QPointer<QObject>> m_listeners;
    std::optional<QString> m_state;
    int m_accountChanges = 0;
};
