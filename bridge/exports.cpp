// Exports to a path that the page names. An existing file is only ever replaced by a whole one.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/downloads.h"
#include "core/services/filereplacement.h"
#include "service/servicereply.h"

#include <zeb/guardlet.h>

#include <QFileInfo>
#include <QNetworkCookieJar>

namespace {

// Without a limit, a reply keeps in memory all that arrives faster than the disk takes it.
constexpr qint64 kReadBufferSize = 4 << 20;

QStringList exportExtensions()
{
    return {".png",  ".jpg", ".svg", ".pdf",  ".skx", ".docx", ".doc", ".xls",
            ".xlsx", ".csv", ".ppt", ".pptx", ".mm",  ".skxf", ".skxm"};
}

/// With its point.
QString extensionOf(const QString &path)
{
    const int point = path.lastIndexOf('.');
    return point < 0 ? QString() : path.mid(point);
}

bool isExistingFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

/// Turns "plan.png" into the first of "plan.png", "plan(1).png", "plan(2).png"... that is free.
void uniqueFileName(QString &path)
{
    const QString extension = extensionOf(path);
    const QString base = path.chopped(extension.size());
    for (int number = 1; isExistingFile(path); ++number)
        path = base + '(' + QString::number(number) + ')' + extension;
}

bool mayReplace(const KxWebViewJSContext &context)
{
    return context.getValue("replace", true).toBool();
}

QNetworkRequest exportRequest(const QString &url)
{
    // With another scheme a page could copy local files. An empty address fails as a network error.
    QNetworkRequest request(zeb::guardlet::KProcess::checkUrl(url) ? QUrl(url) : QUrl());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Only an uncompressed body can be held against the length that it announced.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

QJsonObject saveImage(QString path, const QByteArray &image, bool replace)
{
    if (path.isEmpty())
        return failedAnswer("image file name is empty");
    if (image.isEmpty())
        return failedAnswer("download data length is zero!");
    if (extensionOf(path) != ".png" && extensionOf(path) != ".jpg")
        return failedAnswer("unsupported image export format");
    if (!replace)
        uniqueFileName(path);
    return replaceFileContent(path, image) ? okAnswer({{"path", path}})
                                           : failedAnswer(kWriteFailed);
}

} // namespace

void KVireoSketcheryAPI::getSupportedExportFormat(KxWebViewJSContext &context)
{
    answer(context, okAnswer({{"list", exportExtensions().join(',')}}));
}

void KVireoSketcheryAPI::isFileExist(KxWebViewJSContext &context)
{
    answer(context, {{"bexist", isExistingFile(textArg(context, "path"))}});
}

void KVireoSketcheryAPI::saveBase64Img(KxWebViewJSContext &context)
{
    const QString path = decodedArg(context, "imagepath").replace('\\', '/');
    const QByteArray image = QByteArray::fromBase64(textArg(context, "imagedata").toLatin1());
    answerPlainly(context, saveImage(path, image, mayReplace(context)));
}

void KVireoSketcheryAPI::downloadOptimized(KxWebViewJSContext &context)
{
    if (m_export.reply) {
        answerPlainly(context, failedAnswer("download task is running!"));
        return;
    }
    m_export.callback = textArg(context, "callback");
    QString target = decodedArg(context, "savefilename");
    if (!exportExtensions().contains(extensionOf(target))) {
        answerPlainly(
            context, failedAnswer(target.isEmpty() ? kEmptyFileName : "unsupported export format"));
        return;
    }
    if (!mayReplace(context))
        uniqueFileName(target);

    // Created with the first bytes, so that an empty body leaves no file.
    m_export.partialFile.setTarget(target);
    m_export.decoder.reset();
    m_export.received = 0;
    m_export.account = {};

    m_network.setCookieJar(new QNetworkCookieJar); // A rename leaves the account's cookies in it.
    m_export.reply = m_network.get(exportRequest(textArg(context, "url")));
    m_export.reply->setReadBufferSize(kReadBufferSize);
    connect(m_export.reply, &QNetworkReply::readyRead, this, &KVireoSketcheryAPI::onReadyRead);
    connect(m_export.reply, &QNetworkReply::finished, this,
            qOverload<>(&KVireoSketcheryAPI::onFinished));
    connect(m_export.reply, &QNetworkReply::errorOccurred, this, &KVireoSketcheryAPI::onError);
}

void KVireoSketcheryAPI::cancelDownloadTask(KxWebViewJSContext &)
{
    replyDownloadResult({{"result", "canceled"}, {"reason", "download has been canceled!"}});
}

void KVireoSketcheryAPI::onReadyRead()
{
    if (endExportOfEarlierAccount())
        return;
    if (const QString failure = writeArrivedData(); !failure.isEmpty())
        replyDownloadResult(failedAnswer(failure));
}

void KVireoSketcheryAPI::onFinished()
{
    if (endExportOfEarlierAccount())
        return;
    if (!hasSucceeded(*m_export.reply)) {
        replyDownloadResult(failedAnswer(m_export.reply->errorString()));
        return;
    }
    const QString failure = writeArrivedData();
    if (!failure.isEmpty())
        replyDownloadResult(failedAnswer(failure));
    else if (isTruncated(*m_export.reply, m_export.received)
             || (m_export.decoder && !m_export.decoder->isComplete()))
        onError(QNetworkReply::RemoteHostClosedError);
    else
        overwriteExportFile();
}

void KVireoSketcheryAPI::onError(QNetworkReply::NetworkError)
{
    if (endExportOfEarlierAccount())
        return;
    replyDownloadResult(failedAnswer("network error"));
}

QString KVireoSketcheryAPI::writeArrivedData()
{
    const QByteArray data = m_export.reply->readAll();
    if (data.isEmpty())
        return {};
    m_export.received += data.size();
    // The request asks for no encoding, but a server may use one all the same.
    if (!m_export.decoder)
        m_export.decoder =
            std::make_unique<BodyDecoder>(m_export.reply->rawHeader("Content-Encoding"));
    PartialFile &file = m_export.partialFile;
    bool isWritten = true;
    const bool isDecoded = m_export.decoder->decode(data, [&](const QByteArray &piece) {
        isWritten = (file.isOpen() || file.open()) && file.write(piece);
        return isWritten;
    });
    return !isWritten ? kWriteFailed : !isDecoded ? "network error" : QString();
}

void KVireoSketcheryAPI::overwriteExportFile()
{
    PartialFile &file = m_export.partialFile;
    if (!file.isIntact())
        replyDownloadResult(failedAnswer("export file is not exist"));
    else if (!file.commit())
        replyDownloadResult(failedAnswer("something wrong occurs, rename file failed!"));
    else
        replyDownloadResult(okAnswer({{"path", file.target()}}));
}

void KVireoSketcheryAPI::replyDownloadResult(const QJsonObject &outcome)
{
    closeDownloadReply();
    answerCallback(m_export.callback, outcome);
}

void KVireoSketcheryAPI::closeDownloadReply()
{
    QNetworkReply *reply = std::exchange(m_export.reply, nullptr);
    if (!reply)
        return;
    reply->disconnect(this);
    if (reply->error() == QNetworkReply::NoError) // A reply must not fail twice.
        reply->abort();
    reply->deleteLater();
    m_export.partialFile.discard();
}
