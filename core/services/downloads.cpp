/*
 * Tells whether a reply came up short, and puts a failed download's record into one capped text.
 */
#include "core/services/downloads.h"

#include "core/services/reporting.h"

bool isTruncated(const QNetworkReply &reply, qint64 received)
{
    // The length of a compressed body says nothing about what it unpacks to.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    // A missing length reads as 0, so such a reply never counts as truncated; 900 bytes of an
    // announced 1000 do.
    return (encoding.isEmpty() || encoding == "identity")
           && received < reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

QString describeDownloadFailInfo(const kfabelresnetwork::DownloadFailInfo &info)
{
    // One `arg` call fills all the places in a single pass, so a "%20" in the address isn't taken
    // for a place marker.
    return cappedForReport(
        QString("errorCode: %1, httpStatusCode: %2, description: %3, url : %4, bMd5Err %5, "
                "bUnzipErr %6, errorMsg: %7, content: %8")
            .arg(QString::number(info.errorCode), QString::number(info.httpStatusCode),
                 info.description, info.url, QString::number(info.bMd5Err),
                 QString::number(info.bUnzipErr), info.errorMsg, QString::fromUtf8(info.content)));
}
