// Exports to a path that the page names. An existing file is only ever replaced by a whole one.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/filereplacement.h"
#include "core/services/reporting.h"

#include <kdownload/khttptransfer.h>
#include <zeb/guardlet.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr int kStallTimeoutMs = 60000;
constexpr char kStalled[] = "network error: nothing has arrived for 60 seconds";
constexpr char kTooSlow[] = "network error: less than 1 KiB a second has arrived for 60 seconds";
/// Of names taken by others while the export is being moved into place.
constexpr int kMaxNameRetries = 100;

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

/// By anything at all: a folder, a pipe or a link, even one that leads nowhere, keeps a file from
/// taking the name.
bool isTakenName(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

/// Turns "plan.png" into the first of "plan.png", "plan(1).png", "plan(2).png"... that is free.
void uniqueFileName(QString &path)
{
    const QString extension = extensionOf(path);
    const QString base = path.chopped(extension.size());
    for (int number = 1; isTakenName(path); ++number)
        path = base + '(' + QString::number(number) + ')' + extension;
}

/// Moves the file to the free name that it was made for, or to the next free one when another has
/// taken that meanwhile: an existing file is never replaced. The name given, or empty on failure.
QString placeAsNew(PartialFile &file, const QString &wantedName)
{
    QString name = file.target();
    for (int retry = 0; retry < kMaxNameRetries; ++retry) {
        const PartialFile::Placement placement = file.commitAsNew(name);
        if (placement == PartialFile::Placement::Placed)
            return name;
        if (placement == PartialFile::Placement::Failed)
            return {};
        name = wantedName;
        uniqueFileName(name);
    }
    file.discard();
    return {};
}

bool mayReplace(const KxWebViewJSContext &context)
{
    return context.getValue("replace", true).toBool();
}

KHttpRequest exportRequest(const QString &url)
{
    KHttpRequest request;
    // With another scheme a page could copy local files. An empty address fails as a network error.
    request.url = zeb::guardlet::KProcess::checkUrl(url) ? QUrl(url) : QUrl();
    // The transfer decodes what a server sends all the same, and holds it to its end.
    request.headers = {qMakePair(QByteArray("Accept-Encoding"), QByteArray("identity"))};
    request.redirects = KHttpRequest::Redirects::NoLessSafe;
    request.keepsCookies = true; // Those that the redirects set, and no account's.
    request.stallTimeoutMs = kStallTimeoutMs;
    withholdAddressValuesInReports(url);
    return request;
}

/// Nothing here asks for a range: a part of the file is not the file.
bool isWholeFile(int status)
{
    return status / 100 == 2 && status != 206;
}

/// The desktop, where exports go by default, is missing on some new profiles.
void makeDefaultFolder(const QString &path)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = QFileInfo(path).absolutePath();
    if (!desktop.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(desktop))
        QDir().mkpath(desktop);
}

QJsonObject saveImage(QString path, const QByteArray &image, bool replace)
{
    if (path.isEmpty())
        return failedAnswer("image file name is empty");
    if (image.isEmpty())
        return failedAnswer("download data length is zero!");
    if (extensionOf(path) != ".png" && extensionOf(path) != ".jpg")
        return failedAnswer("unsupported image export format");
    makeDefaultFolder(path);
    if (replace)
        return replaceFileContent(path, image) ? okAnswer({{"path", path}})
                                               : failedAnswer(kWriteFailed);
    const QString wantedName = path;
    uniqueFileName(path);
    PartialFile file;
    file.setTarget(path);
    if (!file.open() || !file.write(image)) {
        file.discard();
        return failedAnswer(kWriteFailed);
    }
    path = placeAsNew(file, wantedName);
    return path.isEmpty() ? failedAnswer(kWriteFailed) : okAnswer({{"path", path}});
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
    if (m_export.transfer) {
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
    makeDefaultFolder(target);
    m_export.replace = mayReplace(context);
    m_export.name = target;
    if (!m_export.replace)
        uniqueFileName(target);

    // Created with the first bytes, so that an empty body leaves no file.
    m_export.partialFile.setTarget(target);
    m_export.writeFailed = false;
    m_export.account = {};
    m_export.transfer = std::make_unique<KHttpTransfer>(
        exportRequest(textArg(context, "url")), [this](const QByteArray &piece) {
            return m_export.account.isCurrent() && writeArrivedData(piece);
        });
    connect(m_export.transfer.get(), &KHttpTransfer::finished, this,
            qOverload<>(&KVireoSketcheryAPI::onFinished));
    m_export.transfer->start();
}

void KVireoSketcheryAPI::cancelDownloadTask(KxWebViewJSContext &)
{
    replyDownloadResult({{"result", "canceled"}, {"reason", "download has been canceled!"}});
}

void KVireoSketcheryAPI::onFinished()
{
    if (endExportOfEarlierAccount())
        return;
    const KHttpTransfer &transfer = *m_export.transfer;
    if (m_export.writeFailed)
        replyDownloadResult(failedAnswer(kWriteFailed));
    else if (transfer.error() == QNetworkReply::TimeoutError)
        replyDownloadResult(failedAnswer(transfer.isTooSlow() ? kTooSlow : kStalled));
    else if (transfer.error() != QNetworkReply::NoError || !isWholeFile(transfer.httpStatus()))
        onError(transfer.error());
    else
        overwriteExportFile();
}

void KVireoSketcheryAPI::onError(QNetworkReply::NetworkError)
{
    if (endExportOfEarlierAccount())
        return;
    replyDownloadResult(failedAnswer("network error"));
}

bool KVireoSketcheryAPI::writeArrivedData(const QByteArray &piece)
{
    PartialFile &file = m_export.partialFile;
    m_export.writeFailed = !(file.isOpen() || file.open()) || !file.write(piece);
    return !m_export.writeFailed;
}

void KVireoSketcheryAPI::overwriteExportFile()
{
    PartialFile &file = m_export.partialFile;
    if (!file.isIntact()) {
        replyDownloadResult(failedAnswer("export file is not exist"));
        return;
    }
    if (m_export.replace) {
        if (file.commit())
            replyDownloadResult(okAnswer({{"path", file.target()}}));
        else
            replyDownloadResult(failedAnswer("something wrong occurs, rename file failed!"));
        return;
    }
    const QString name = placeAsNew(file, m_export.name);
    replyDownloadResult(name.isEmpty() ? failedAnswer("something wrong occurs, rename file failed!")
                                       : okAnswer({{"path", name}}));
}

void KVireoSketcheryAPI::replyDownloadResult(const QJsonObject &outcome)
{
    closeDownloadReply();
    answerCallback(m_export.callback, outcome);
}

void KVireoSketcheryAPI::closeDownloadReply()
{
    m_export.transfer.reset();
    m_export.partialFile.discard();
}
