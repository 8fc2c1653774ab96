#pragma once

#include "kfabelbase/ikfabelnetwork.h"

/// Everything in flight is a child of `tsulite::pendingWork`, so this class keeps no state.
class KFabelNetWork final : public IKFabelNetWork
{
public:
    void request(const QString &url, const QVariantMap &params, RequestKind kind,
                 const QString &moduleName, const QString &moduleVersion, Success onSuccess,
                 Failure onFailure, int timeoutMs, BodyKind answerKind, bool withCookies) override;
    void uploadToObjectStore(const QByteArray &bytes, const QString &bucket, const QString &key,
                             const QString &moduleName, const QString &moduleVersion,
                             std::function<void(const QString &storedName)> onSuccess,
                             Failure onFailure, int timeoutMs, const QString &extension,
                             const QString &storedName) override;
    void loadPlugin(const QString &name, std::function<void(bool ok)> onDone,
                    Progress onProgress) override;
    QString startStream(const QString &url, const QVariantMap &params, RequestKind kind,
                        const QString &moduleName, const QString &moduleVersion, Success onSuccess,
                        Failure onFailure, Progress onProgress, bool cached, int timeoutMs,
                        int retries, bool withCookies) override;
    void readStream(const QString &sessionId,
                    std::function<void(const QVariantMap &batch)> onBatch) override;
    void closeStream(const QString &sessionId) override;
};
