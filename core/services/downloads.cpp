#include "core/services/downloads.h"

#include "core/services/reporting.h"

QString describeDownloadFailInfo(const kfabelresnetwork::DownloadFailInfo &info)
{
    // For the log, so without the secrets that an address can carry. Qt's texts quote it.
    return cappedForReport(
        QString("errorCode: %1, httpStatusCode: %2, description: %3, url : %4, bMd5Err %5, "
                "bUnzipErr %6, errorMsg: %7, content: %8")
            .arg(QString::number(info.errorCode), QString::number(info.httpStatusCode),
                 withoutQueryValues(info.description), withoutQueryValues(info.url),
                 QString::number(info.bMd5Err), QString::number(info.bUnzipErr),
                 withoutQueryValues(info.errorMsg), QString::fromUtf8(info.content)));
}
