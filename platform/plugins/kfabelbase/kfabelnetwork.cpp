#include "kfabelbase/kfabelnetwork.h"

#include "kfabelbase/keventstream.h"

#include <kdownload/kdownloadtask.h>
#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdomainmgr.h>
#include <tsulite/app/pendingwork.h>
#include <zeb/pluginconfig.h>

#include <QTimer>
#include <QUuid>

namespace {

/// The caller's cookies, given as a text or as a map, followed by the account's.
QString cookieHeader(const QVariant &given, const QString &url, bool withAccount)
{
    QStringList pairs{given.toString()};
    const QVariantMap map = given.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        pairs << it.key() + '=' + it.value().toString();
    if (withAccount)
        pairs << kacctoutsdk::accountCookieHeader(url);

    const auto isUnusable = [](const QString &pair) {
        return pair.isEmpty() || !isSafeHeaderText(pair);
    };
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), isUnusable), pairs.end());
    return pairs.join("; ");
}

KDownloadParams toDownloadParams(const QString &url, const QVariantMap &params, int timeoutMs,
                                 bool withCookies)
{
    KDownloadParams download;
    download.setUrl(url);
    download.setTimeout(timeoutMs);
    if (params.contains("data")) {
        download.setOperation(KDownloadParams::Post);
        download.setUploadData(params["data"].toByteArray());
    }

    QVariantMap headers = params["header"].toMap();
    const QString cookies = cookieHeader(headers.take("Cookie"), url, withCookies);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        download.setHeader(it.key(), it.value().toString());
    if (!cookies.isEmpty())
        download.setHeader("Cookie", cookies);
    return download;
}

void send(const KDownloadParams &params, const IKFabelNetWork::Success &onSuccess,
          const IKFabelNetWork::Failure &onFailure)
{
    auto *task = new KDownloadTask(tsulite::pendingWork());
    QObject::connect(task, &KDownloadTask::onSuccess, [task, onSuccess] {
        task->deleteLater();
        if (onSuccess)
            onSuccess(task->getData());
    });
    QObject::connect(task, &KDownloadTask::onError,
                     [task, onFailure](TASKID, const KDownloadErrorInfo &error) {
                         task->deleteLater();
                         if (onFailure)
                             onFailure(kfabelresnetwork::toFailInfo(*task, error));
                     });
    task->attach(KDownloadMgr::defaultInstance()->createTask(params));
    task->run();
}

KEventStream *findStream(const QString &sessionId)
{
    return sessionId.isEmpty() ? nullptr
                               : tsulite::pendingWork()->findChild<KEventStream *>(sessionId);
}

} // namespace

void KFabelNetWork::request(const QString &url, const QVariantMap &params, RequestKind,
                            const QString &, const QString &, Success onSuccess, Failure onFailure,
                            int timeoutMs, BodyKind, bool withCookies)
{
    send(toDownloadParams(url, params, timeoutMs, withCookies), onSuccess, onFailure);
}

void KFabelNetWork::uploadToObjectStore(const QByteArray &bytes, const QString &bucket,
                                        const QString &key, const QString &, const QString &,
                                        std::function<void(const QString &)> onSuccess,
                                        Failure onFailure, int timeoutMs, const QString &extension,
                                        const QString &)
{
    const KCoreApplication *app = KCoreApplication::instance();
    const QString base =
        app && app->getDomainMgr() ? app->getDomainMgr()->getDomainUrl("ostcnnimbyx") : QString();
    const QString url =
        QString("%1/%2/%3?ext=%4").arg(base, bucket, QUrl::toPercentEncoding(key, "/"), extension);

    KDownloadParams params = toDownloadParams(url, {{"data", bytes}}, timeoutMs, true);
    params.setOperation(KDownloadParams::Put);
    params.setHeader("Content-Type", "application/octet-stream");
    const auto onAnswer = [url, onSuccess, onFailure](const QByteArray &answer) {
        const QString name = JsonHelper::convertByteArrayToQJson(answer).value("name").toString();
        if (!name.isEmpty() && onSuccess) {
            onSuccess(name);
        } else if (name.isEmpty() && onFailure) {
            kfabelresnetwork::DownloadFailInfo failure;
            failure.description = "the object store named no object";
            failure.url = url;
            failure.errorCode = -1;
            onFailure(failure);
        }
    };
    send(params, onAnswer, onFailure);
}

void KFabelNetWork::loadPlugin(const QString &name, std::function<void(bool)> onDone,
                               Progress onProgress)
{
    auto *timer = new QTimer(tsulite::pendingWork());
    timer->setSingleShot(true);
    timer->callOnTimeout([=] {
        timer->deleteLater();
        const bool installed = kpluginconfig::installPlugin(name);
        if (installed && onProgress)
            onProgress(1);
        if (onDone)
            onDone(installed);
    });
    timer->start(0);
}

QString KFabelNetWork::startStream(const QString &url, const QVariantMap &params, RequestKind,
                                   const QString &, const QString &, Success, Failure, Progress,
                                   bool, int timeoutMs, int, bool withCookies)
{
    auto *stream = new KEventStream(toDownloadParams(url, params, timeoutMs, withCookies),
                                    tsulite::pendingWork());
    stream->setObjectName(QUuid::createUuid().toString(QUuid::Id128));
    return stream->objectName();
}

void KFabelNetWork::readStream(const QString &sessionId,
                               std::function<void(const QVariantMap &)> onBatch)
{
    if (KEventStream *stream = findStream(sessionId))
        stream->read(std::move(onBatch));
}

void KFabelNetWork::closeStream(const QString &sessionId)
{
    if (KEventStream *stream = findStream(sessionId))
        stream->close();
}
