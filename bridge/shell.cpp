// Ways out of the diagram: local files, the shell's own pages and the feedback page.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/services/formencoding.h"
#include "core/services/shellqueries.h"
#include "saferun/guardedlaunch.h"

#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kdomainmgr.h>
#include <vireohost/kvireoapplication.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>
#include <zeb/dirs.h>
#include <zeb/guardlet.h>
#include <zeb/product.h>

#include <QDir>
#include <QJsonDocument>

using zeb::guardlet::KProcess;

namespace {

bool isSuiteDocument(const QString &suffix)
{
    return QStringList{"doc", "docx", "xls", "xlsx", "ppt", "pptx", "pdf", "csv"}.contains(suffix);
}

bool isPicture(const QString &suffix)
{
    return suffix == "png" || suffix == "jpg";
}

bool isVectorPicture(const QString &suffix)
{
    return suffix == "svg";
}

void showPage(KVireoCentralArea &area, KVireoPage &page)
{
    area.setCurrentPage(&page);
    page.newDocument({}, {}, KVireoPage::NoProxy, nullptr, {});
}

QString feedbackUrl(QUrl url, const QVariantMap &arguments)
{
    const QString items = formBody({{"product_id", arguments["productId"].toString()},
                                    {"product_name", arguments["productName"].toString()},
                                    {"app_type", "client"},
                                    {"app_name", arguments["appName"].toString()},
                                    {"app_version", zeb::info::version()},
                                    {"app_dist", KDcInfoCDetail::getMC()},
                                    {"app_hdid", KDcInfoCDetail::getHdid()},
                                    {"tofeedback", "true"}});
    const QString baseQuery = url.query(QUrl::FullyEncoded);
    url.setPath("/feedback/pc");
    url.setQuery(baseQuery.isEmpty() ? items : baseQuery + '&' + items);
    return url.toString(QUrl::EncodeUnicode);
}

QJsonObject openFeedbackTab(const QVariantMap &arguments)
{
    if (!hasTexts(arguments, {"productId", "productName", "appName"}))
        return errorAnswer(kMissingParams);
    const KCoreApplication *app = KCoreApplication::instance();
    if (!app || !app->getDomainMgr())
        return errorAnswer("get domainmgr failed.");
    const QUrl base(app->getDomainMgr()->getDomainUrl("get"));
    if (!base.isValid() || base.host().isEmpty())
        return errorAnswer("get domain url is invalid.");

    const QString url = feedbackUrl(base, arguments);
    KVireoCentralArea *area = currentMainWindow() ? currentMainWindow()->centralArea() : nullptr;
    if (!KProcess::checkUrl(url) || !area)
        return errorAnswer("open url failed.");
    area->addBrowserPage(url, true, KVireoPluginWidget::Browser, nullptr, {}, {});
    return okAnswer();
}

} // namespace

void KVireoSketcheryAPI::openLocalFile(KxWebViewJSContext &context)
{
    const QString path = decodedArg(context, "filename");
    const QString suffix = QFileInfo(path).suffix();
    if (isSuiteDocument(suffix)) {
        openFileInShell(path);
    } else if (isPicture(suffix)) {
        openByPictureViewer(path);
    } else if (KProcess::checkLocalFileSafe(path)) {
        // The program that opens a vector picture would run the scripts in it, so such a picture
        // is shown in its folder instead.
        if (isVectorPicture(suffix))
            zeb::guardlet::exploreTo(QDir::toNativeSeparators(path), true);
        else
            safeShellExecute(path.toStdWString());
    }
}

void KVireoSketcheryAPI::openFiles(KxWebViewJSContext &context)
{
    if (const QString path = textArg(context, "path"); !path.isEmpty())
        tsulite::openFilePath(QFileInfo(path).absoluteFilePath(), true);
}

void KVireoSketcheryAPI::openFileInShell(const QString &path)
{
    if (KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this))
        window->notifyOpenFiles({path}, KVireoPage::NoProxy, nullptr, {}, true,
                                KVireoStartup::NormalOpen);
}

void KVireoSketcheryAPI::onOpenOfficeFile(const QString &path)
{
    if (KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this))
        window->notifyOpenFiles({path}, KVireoPluginWidget::Slidra, KVireoPage::NoProxy, {}, true);
}

void KVireoSketcheryAPI::openByPictureViewer(const QString &path)
{
    const QString launchFolder = zeb::dirs::launchPath();
    if (!QFileInfo::exists(path) || !QFileInfo::exists(launchFolder))
        return;
    const QString viewer = QDir::toNativeSeparators(QDir(launchFolder).filePath("photolaunch.exe"));
    qint64 processId = 0;
    if (!KProcess::StartDetach(viewer, {"/photo", "/view", '"' + path + '"'}, {}, &processId))
        zeb::guardlet::exploreTo(QDir::toNativeSeparators(path), true);
}

void KVireoSketcheryAPI::openCloudDocsPage(KxWebViewJSContext &)
{
    KVireoCentralArea *area = centralArea();
    if (KVireoPage *page = area ? area->addPage(KVireoPluginWidget::CloudDocs, {}, {}) : nullptr)
        showPage(*area, *page);
}

void KVireoSketcheryAPI::openFabelPage(KxWebViewJSContext &context)
{
    const QString action = textArg(context, "action");
    KVireoCentralArea *area = centralArea();
    if (action.isEmpty() || !area)
        return;
    KVireoPage *store = area->pageByType(KVireoPluginWidget::Fabel);
    if (!store)
        store = area->addPage(KVireoPluginWidget::Fabel, {}, {});
    if (!store)
        return;

    showPage(*area, *store);
    const QJsonDocument params(QJsonObject::fromVariantMap(context.getValue("params").toMap()));
    QMetaObject::invokeMethod(store, "commonFabelPageShowDetail", Qt::QueuedConnection,
                              Q_ARG(QString, action),
                              Q_ARG(QString, params.toJson(QJsonDocument::Indented)));
}

void KVireoSketcheryAPI::openFeedback(KxWebViewJSContext &context)
{
    answer(context, openFeedbackTab(parseContextArgs(context)));
}

KVireoCentralArea *KVireoSketcheryAPI::centralArea() const
{
    const KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this);
    return window ? window->centralArea() : nullptr;
}
