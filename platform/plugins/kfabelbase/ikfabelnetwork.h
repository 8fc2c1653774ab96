#pragma once

#include <tsulite/app/kfabelresnetworksdk.h>

#include <QVariantMap>

#include <functional>

/// The store's network service, from the export "GetFabelNetWork" of "kfabelbase". Callables come
/// from the event loop and may be empty. Requests to the named services carry the account's cookie.
class IKFabelNetWork
{
public:
    enum RequestKind { PlainRequest = 2, StreamRequest = 6 };
    enum BodyKind { TextBody = 0, BinaryBody = 1 };

    using Success = std::function<void(const QByteArray &answer)>;
    using Failure = std::function<void(const kfabelresnetwork::DownloadFailInfo &)>;
    using Progress = std::function<void(double fraction)>;

    /// POSTs `params["data"]` when there is one and GETs otherwise, with `params["header"]`.
    virtual void request(const QString &url, const QVariantMap &params, RequestKind kind,
                         const QString &moduleName, const QString &moduleVersion, Success onSuccess,
                         Failure onFailure, int timeoutMs, BodyKind answerKind,
                         bool withCookies) = 0;

    virtual void uploadToObjectStore(const QByteArray &bytes, const QString &bucket,
                                     const QString &key, const QString &moduleName,
                                     const QString &moduleVersion,
                                     std::function<void(const QString &storedName)> onSuccess,
                                     Failure onFailure, int timeoutMs, const QString &extension,
                                     const QString &storedName) = 0;

    /// Installs the plug-in if need be. Loading its library is left to the caller.
    virtual void loadPlugin(const QString &name, std::function<void(bool ok)> onDone,
                            Progress onProgress) = 0;

    /// POSTs like `request` and keeps the reply open as a stream of server-sent events. The header
    /// "Cookie" may be a map. The time-out counts until the first byte. Answers the session id.
    virtual QString startStream(const QString &url, const QVariantMap &params, RequestKind kind,
                                const QString &moduleName, const QString &moduleVersion,
                                Success onSuccess, Failure onFailure, Progress onProgress,
                                bool cached, int timeoutMs, int retries, bool withCookies) = 0;
    /// Delivers what has arrived and all that follows, in batches:
    /// {"events": [texts], "finished": bool, "error": QNetworkReply::NetworkError}.
    virtual void readStream(const QString &sessionId,
                            std::function<void(const QVariantMap &batch)> onBatch) = 0;
    virtual void closeStream(const QString &sessionId) = 0;

protected:
    ~IKFabelNetWork() = default;
};
