// The script methods that open shops, pages and dialogs, and that talk to the host.

#include "storelib/script/kfabelcommonjsapi.h"

#include "core/services/account.h"
#include "core/services/reporting.h"
#include "core/services/shellqueries.h"
#include "core/services/storemodules.h"
#include "storelib/modules/storeinterfaces.h"
#include "storelib/plugins/kfabeljsutilhandler.h"
#include "storelib/shop/kxresourceshopcontroller.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kprivilegeresource.h>

#include <QUrlQuery>

#include <utility>

using tsulite::KxCommonJsApi;

namespace {

constexpr char kArgsEmpty[] = "args empty";
constexpr char kContextArgsEmpty[] = "contextArgs is empty";

void answerOpening(KxWebViewJSContext &context, bool opened, const QString &message = {})
{
    KxCommonJsApi::setResult(context, QVariantMap{{"result", opened}, {"message", message}});
}

void answerEnabled(KxWebViewJSContext &context, bool enabled, const QString &text)
{
    KxCommonJsApi::setResult(context, QVariant(QVariantMap{{"code", enabled}, {"result", text}}));
}

/// A page's queued calls run inside a modal loop. Were each of them to open a loop of its own, a
/// page could nest dialogs until the stack gave out, so one of a kind is open at a time.
class ModalLoopSlot
{
public:
    explicit ModalLoopSlot(bool &taken)
        : m_taken(taken)
        , m_isOurs(!std::exchange(taken, true))
    {
    }
    ~ModalLoopSlot()
    {
        if (m_isOurs)
            m_taken = false;
    }
    Q_DISABLE_COPY_MOVE(ModalLoopSlot)

    /// False while another call of its kind waits in its loop.
    bool isOurs() const { return m_isOurs; }

private:
    bool &m_taken;
    const bool m_isOurs;
};

void reportPayDialog(const QString &moduleName, const QUrl &url, const QVariantMap &reportInfo)
{
    EventParams params{{"mod_name", moduleName}, {"userid", storeUserId()}, {"side", "web"}};
    for (const char *key : {"vip_type", "resid", "res_type", "respid", "reason", "win_type"})
        params.insert(key, reportInfo[key].toString());
    const QUrlQuery query(url);
    for (const char *key : {"csource", "position"}) {
        if (query.hasQueryItem(key))
            params.insert(key, query.queryItemValue(key));
    }
    postDataCollectEvent("fabel_pay_win_show", params);
}

} // namespace

void KFabelCommonJsApi::getFabelPageEnabled(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (args.isEmpty()) {
        answerEnabled(context, false, kArgsEmpty);
        publishResult(context);
    }
    QString openMode;
    const bool enabled = KxResourceShopController::isFabelPageEnabled(args, openMode);
    answerEnabled(context, enabled,
                  JsonHelper::convertQJsonToString({{"ret", enabled}, {"openmode", openMode}}));
}

void KFabelCommonJsApi::openFabelPage(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (args.isEmpty()) {
        answerOpening(context, false, kArgsEmpty);
        publishResult(context);
    }
    QString error;
    KxResourceShopController::openResourceShop(args, error, this);
    answerOpening(context, error.isEmpty(), error);
}

void KFabelCommonJsApi::getFabelResourceShopInfo(KxWebViewJSContext &context)
{
    const bool shop = KxResourceShopController::isShopAvailable();
    setResult(context, QVariantMap{{"result", shop},
                                   {"shop", shop},
                                   {"taskpane", KxResourceShopController::isTaskpaneAvailable()}});
}

void KFabelCommonJsApi::openFabelResourceShop(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (args["type"].toString() == "taskpane") {
        if (KxResourceShopController::isTaskpaneAvailable())
            answerOpening(context, KxResourceShopController::openShopTaskpane(this, args));
        else
            answerOpening(context, false, "taskpane cannot use");
        return;
    }
    if (!KxResourceShopController::isShopAvailable()) {
        answerOpening(context, false, "plugin cannot use");
        return;
    }
    const QString entry = args["entry"].toString();
    if (entry.isEmpty()) {
        answerOpening(context, false, "entry cannot be empty");
        return;
    }

    const QString thisApp = QCoreApplication::applicationName().toLower();
    QVariantMap params{{"entry", entry},
                       {"action", args.value("action", "home").toString()},
                       {"appType", args.value("apptype", thisApp).toString()}};
    if (args["forcePopupMode"].toString() == "1")
        params["forcePopupMode"] = "1";
    beforeOpenFabelResourceShop();
    answerOpening(context, KxResourceShopController::openShopApp(params));
}

void KFabelCommonJsApi::openFabelUnifyPayDlg(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    const QString url = args["url"].toString();
    if (url.isEmpty() || QDateTime::currentMSecsSinceEpoch() < m_payDialogNotBefore)
        return;
    const QString module = moduleName();
    if (args["bReport"].toBool())
        reportPayDialog(module, url, args["reportInfo"].toMap());

    if (IKFabelCoreLite *core = getFabelCoreLite()) {
        core->openUnifyPayDialog(url, QString(module).replace('_', '-'), hostWidget(), this, args);
    } else {
        logWarning("KFabelCommonJsApi::openFabelUnifyPayDlg", "fabelcorelite is nullptr");
    }

    if (module != "fabel_font" && module != "fabel_gradient")
        return;
    if (IKFabelUserInfo *userInfo = getFabelUserInfo())
        userInfo->refresh(true);
}

void KFabelCommonJsApi::openFontLicenseDlg(KxWebViewJSContext &context)
{
    IKFabelCoreLite *core = getFabelCoreLite();
    if (!core)
        return;
    static bool isLicenseDialogOpen = false;
    const ModalLoopSlot slot(isLicenseDialogOpen);
    if (!slot.isOurs()) {
        setError(context, "a font licence dialog is open already");
        setResult(context, QVariantMap{{"code", 0}});
        return;
    }
    const KCoreApplication *app = KCoreApplication::instance();
    const auto dialog = core->createFontLicenseDialog(app ? app->mainWidget() : nullptr,
                                                      context.getValue("resType").toString());
    if (!dialog)
        return;
    const int code = dialog->result(); // This object may be gone afterwards.
    setResult(context, QVariantMap{{"code", code}});
}

void KFabelCommonJsApi::openVireoPluginPage(KxWebViewJSContext &context)
{
    if (auto *handler = qobject_cast<KFabelJsUtilHandler *>(findHandler("fabel.util.")))
        handler->openVireoPluginPage(context);
}

void KFabelCommonJsApi::notifyComponentMsg(KxWebViewJSContext &context)
{
    const QVariantMap data = context.getValue("data").toMap();
    QMap<QString, QString> message;
    for (auto it = data.begin(); it != data.end(); ++it)
        message.insert(it.key(), it->toString());
    message.insert("funcEntry", "kfabeljsapi");

    const auto type = documentPageType(context.getValue("targetPage").toString());
    const bool sent = type != KVireoPluginWidget::Invalid && notifyDocumentPage(type, message);
    setResult(context, QVariantMap{{"result", sent}});
}

void KFabelCommonJsApi::onPublishApplyResult(const ApplyResultInfo &info)
{
    const QVariantMap outcome{{"resType", info.resType},
                              {"status", info.errorCode == 0},
                              {"errorCode", info.errorCode},
                              {"id", info.id}};
    const QString savedCall = info.extra["jsContextJsonIn"].toString();
    if (savedCall.isEmpty()) {
        callbackToJS("onPublishApplyResult", formatResult(outcome), true);
        return;
    }
    // The status is that of the call. How the resource fared is in the result.
    KxWebViewJSContext context;
    context.parse(savedCall);
    context.result()[g_str_callstatus] = g_str_ok;
    context.result()[g_str_errormsg] = "success";
    context.result()["result"] = JsonHelper::variantMapToJsonValue(outcome);
    publishResult(context);
}

void KFabelCommonJsApi::getInsufficientOstrelConfig(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    const QString channelCode = args["channelCode"].toString();
    if (channelCode.isEmpty()) {
        setError(context, args.isEmpty() ? kContextArgsEmpty : "channelCode is empty");
        return;
    }
    KPrivilegeResource::getInsufficientOstrelConfig(
        channelCode, args["from"].toString(), args["extraData"].toMap(), args["noCache"].toBool(),
        args["timeOut"].toInt(), {}, true);
}

void KFabelCommonJsApi::setDropMenuHeight(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (args.isEmpty()) {
        setError(context, kContextArgsEmpty);
    } else if (m_hostWidget) {
        QMetaObject::invokeMethod(m_hostWidget, "setDropMenuHeight",
                                  Q_ARG(bool, args["bNormal"].toBool()));
    }
}

void KFabelCommonJsApi::getDropMenuInfo(KxWebViewJSContext &context)
{
    QVariantMap info;
    if (m_hostWidget)
        QMetaObject::invokeMethod(m_hostWidget, "getDropMenuInfo", Q_ARG(QVariantMap &, info));
    setResult(context, info);
}
