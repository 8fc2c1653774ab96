#pragma once

#include <QVariantMap>

#include <functional>

struct KUserInfoConsumer
{
    QString moduleName;
    QString pluginName;
    QString version;
    QString channel;
    QStringList fields;
    QStringList queryUrls;
};

struct IUserInfoQueryResult
{
    int errorCode = 0;
    QString state;
    QVariantMap responseInfo;
};

class IUserInfoListener
{
public:
    virtual void onUserInfoStateChanged(const QString &state) = 0;

protected:
    ~IUserInfoListener() = default;
};

/// The store's account and membership state, from the export "GetFabelUserInfo" of "kfabelbase".
/// The state is what a consumer's first query URL answers; it is kept until the account changes.
class IKFabelUserInfo
{
public:
    virtual bool findConsumer(const QString &moduleName, KUserInfoConsumer &consumer) = 0;
    virtual void registerConsumer(const KUserInfoConsumer &consumer) = 0;
    /// `onResult` comes once, from the event loop.
    virtual void queryAccountState(const QString &moduleName,
                                   std::function<void(const IUserInfoQueryResult &)> onResult,
                                   bool forceUpdate) = 0;
    virtual void refresh(bool forceUpdate) = 0;
    /// The listener hears of each new state while `owner` lives. Adding it again changes nothing.
    virtual void addListener(const QString &moduleName, IUserInfoListener *listener,
                             QObject *owner) = 0;

protected:
    ~IKFabelUserInfo() = default;
};
