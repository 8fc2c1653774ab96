#include "storelib/shop/kxresourceshopcontroller.h"

#include "core/services/reporting.h"
#include "core/services/storemodules.h"
#include "storelib/modules/storeinterfaces.h"
#include "storelib/plugins/pluginpage.h"
#include "storelib/shop/hostservice.h"

#include <tsulite/app/jsonhelper.h>
#include <vireohost/apps/kappcontext.h>
#include <vireohost/apps/kappmgr.h>
#include <vireohost/kvireoapplication.h>
#include <zeb/settings.h>

#include <algorithm>
#include <array>

namespace {

constexpr char kShopPlugin[] = "kfabelresource";
constexpr char kShopApp[] = "fabelresourceshop";
constexpr char kSymbolDialog[] = "symbolDlg";
constexpr std::array kSplitShops{"picture_resourceshop", "wordart_resourceshop",
                                 "textbox_resourceshop"};

constexpr char kPopup[] = "popup";
constexpr char kTaskpane[] = "taskpane";
constexpr char kEmbedded[] = "emedd"; // The store's pages send it, spelling and all.

QString splitModeKey(const QString &appId)
{
    return QString("%1/split/%2/mode").arg(kShopPlugin, appId);
}

bool isAppInstalled(const QString &pluginName, const QString &appId)
{
    return pluginExists(pluginName) && KAppMgr::getInstance()->getApp(appId);
}

QObject *appRunner()
{
    const KVireoApplication *app = KVireoApplication::instance();
    return app ? app->vireoAppRunner() : nullptr;
}

bool queueAppStart(QObject *runner, const QString &appId, const QVariantMap &params)
{
    return QMetaObject::invokeMethod(runner, "on_processHost_vireoRunApp", Qt::QueuedConnection,
                                     Q_ARG(QString, appId),
                                     Q_ARG(QString, params["entry"].toString()),
                                     Q_ARG(QString, KAppContext::switchMapToString(params)));
}

void logFailedReply(const std::function<HostServiceResult()> &receive)
{
    try {
        receive();
    } catch (const std::exception &error) {
        logError("KxResourceShopController::recv_applyFabelResource", error.what());
    }
}

} // namespace

int KxResourceShopController::splitShopMode(const QString &appId)
{
    return zeb::KPluginsSettings().value(splitModeKey(appId), PopupMode).toInt();
}

void KxResourceShopController::setSplitShopMode(const QString &appId, int mode)
{
    zeb::KPluginsSettings().setValue(splitModeKey(appId), mode);
}

bool KxResourceShopController::openSplitShop(const QString &appId, const QVariantMap &args)
{
    const int mode = splitShopMode(appId);
    QVariantMap params = args;
    params["appId"] = appId;

    if (mode == PopupMode || args["forcePopupMode"].toBool() || args["forcePopup"].toBool()) {
        params["extra"] = JsonHelper::variantMapSerialize(args["extra"].toMap());
        params["openmode"] = kPopup;
        QString error;
        return openResourceShop(params, error, nullptr);
    }
    params["openmode"] = kTaskpane;
    return mode == TaskpaneMode && openTaskpaneThroughHost(params);
}

bool KxResourceShopController::openSplitShopIfRequested(const QVariantMap &args)
{
    if (!args["split_fabelresourceshop"].toBool())
        return false;
    const QString appId = args["appId"].toString();
    setSplitShopMode(appId, PopupMode);
    openSplitShop(appId, args);
    return true;
}

bool KxResourceShopController::isShopAvailable()
{
    return isAppInstalled(kShopPlugin, kShopApp);
}

bool KxResourceShopController::openShopApp(const QVariantMap &args)
{
    if (openSplitShopIfRequested(args))
        return true;
    if (!isShopAvailable())
        return false;

    const auto has = [&args](const char *key) { return !args[key].toString().isEmpty(); };
    const bool hasAppType = has("appType") || !QCoreApplication::applicationName().isEmpty();
    return has("entry") && hasAppType && has("action") && appRunner()
           && queueAppStart(appRunner(), kShopApp, args);
}

bool KxResourceShopController::openResourceShop(QVariantMap params, QString &error, QObject *caller)
{
    const QString appId = params.value("appId").toString();
    if (std::ranges::any_of(kSplitShops, [&appId](const char *shop) { return appId == shop; }))
        params["appId"] = appId + "_split";

    const QString openMode = params.value("openmode").toString();
    if (openMode.isEmpty())
        error = "open mode is empty";
    else if (openMode == kPopup)
        error = openPopup(params);
    else if (openMode == kEmbedded)
        error = openEmbedded(params, caller);
    else
        error.clear();
    return error.isEmpty();
}

bool KxResourceShopController::isFabelPageEnabled(const QVariantMap &args, QString &openMode)
{
    const QString pluginName = args["pluginName"].toString();
    const QString appId = args["appId"].toString();
    if (pluginName == kShopPlugin && appId == kShopApp) // It opens through `openShopApp`.
        return false;
    if (!appId.isEmpty()) {
        openMode = kPopup;
        return appId.compare(kSymbolDialog, Qt::CaseInsensitive) != 0
               && isAppInstalled(pluginName, appId);
    }
    if (!args["command"].toString().isEmpty())
        openMode = kTaskpane;
    return false;
}

bool KxResourceShopController::openTaskpaneThroughHost(const QVariantMap &params)
{
    KVireoServicesClient *client = findServicesCobClient();
    if (!client)
        return false;
    const QByteArray argument = JsonHelper::variantMapSerialize(params).toUtf8().toBase64();
    callHostService(*client, logFailedReply, "openFabelResourceTaskpane", argument.toStdString());
    return true;
}

QString KxResourceShopController::openPopup(const QVariantMap &params)
{
    const QString appId = params["appId"].toString();
    if (appId == kSymbolDialog)
        return "symbolDlg Exec error";
    if (std::ranges::any_of(kSplitShops, [&](const char *shop) { return appId.startsWith(shop); }))
        return "runApp failed";
    return runShopApp(params);
}

QString KxResourceShopController::runShopApp(const QVariantMap &params)
{
    if (params["entry"].toString().isEmpty())
        return "entry cannot be empty";
    if (appRunner() && !queueAppStart(appRunner(), params["appId"].toString(), params))
        return "on_processHost_vireoRunApp error";
    return {};
}

QString KxResourceShopController::openEmbedded(const QVariantMap &params, QObject *caller)
{
    const QString pluginName = params["pluginName"].toString();
    if (pluginName.isEmpty()
        || loadPluginAndOpenPage(pluginName, params["type"].toString(), buildPageQuery(params),
                                 params["pageMoveToNext"].toBool(), caller))
        return {};
    return "OpenPluginFabelCommonPage failed";
}

bool KxResourceShopController::loadPluginAndOpenPage(const QString &pluginName,
                                                     const QString &pageType, const QString &query,
                                                     bool moveToNext, QObject *caller)
{
    IKFabelNetWork *network = getFabelNetWork();
    if (!network)
        return false;
    // The page opens even when its caller has closed meanwhile, and then in the current window.
    const auto onLoaded = [pageType, query, moveToNext, caller = QPointer(caller)](bool ok) {
        if (ok)
            onPluginPageLoaded(pageType, query, moveToNext, caller);
    };
    network->loadPlugin(pluginName, onLoaded, [](double /*fraction*/) {});
    return true;
}

void KxResourceShopController::onPluginPageLoaded(const QString &pageType, const QString &query,
                                                  bool moveToNext, QObject *caller)
{
    if (KVireoPage *page = addPluginPage(pageType, query, caller))
        showPluginPage(page, caller, moveToNext);
}
