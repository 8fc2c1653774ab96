#include "core/services/downloads.h"

QString describeDownloadFailInfo(const kfabelresnetwork::DownloadFailInfo &info)
{
    return QString("errorCode: %1, httpStatusCode: %2, description: %3, url : %4, bMd5Err %5, "
                   "bUnzipErr %6, errorMsg: %7, content: %8")
        .arg(QString::number(info.errorCode), QString::number(info.httpStatusCode),
             info.description, info.url, QString::number(info.bMd5Err),
             QString::number(info.bUnzipErr), info.errorMsg, QString::fromUtf8(info.content));
}
