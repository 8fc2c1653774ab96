#pragma once

#include <QMetaType>
#include <QStringList>

#include <functional>

class KDownloadTask;
struct KDownloadErrorInfo;

namespace kfabelresnetwork {

struct DownloadArgs
{
    QStringList urls; ///< Only the first is used.
    QString savePath;
    QString moduleName;
    QString moduleVersion;
    int priority = 1;
};

struct DownloadSuccessInfo
{
    QString filePath;
};

struct DownloadFailInfo
{
    QString description;
    int httpStatusCode = 0;
    QString url;
    QByteArray content;
    QString errorMsg;
    int errorCode = 0;
    int sdkErrorCode = 0;
    bool bMd5Err = false;
    bool bUnzipErr = false;
};

/// The record for a task of the download library that has failed.
DownloadFailInfo toFailInfo(const KDownloadTask &task, const KDownloadErrorInfo &error);

} // namespace kfabelresnetwork

Q_DECLARE_METATYPE(kfabelresnetwork::DownloadFailInfo)

/// Downloads the store's resources to files, creating missing folders. The callables come from the
/// event loop and may be empty; none comes after `cancelDownload`.
class KFabelResNetworkSDK
{
public:
    using Success =
        std::function<void(const QString &taskId, const kfabelresnetwork::DownloadSuccessInfo &)>;
    using Progress = std::function<void(const QString &taskId, int percent)>;
    using Failure =
        std::function<void(const QString &taskId, const kfabelresnetwork::DownloadFailInfo &)>;

    static QString startDownload(const kfabelresnetwork::DownloadArgs &args, Success onSuccess,
                                 Progress onProgress, Failure onFailure);
    static void cancelDownload(const QString &taskId);
};
