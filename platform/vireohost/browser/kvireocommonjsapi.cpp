/*
 * Connects a web page's script to the shell. Calls from the page become Qt signals or a request to
 * close the view, and an account change is pushed to the page as an event. The slots write their
 * status before they signal, so the answer is in place whatever a listener does.
 */
#include "vireohost/browser/kvireocommonjsapi.h"

#include "vireohost/browser/shellhandlers.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/script/kxjsapieventhandler.h>
#include <tsulite/web/kxwebviewcontainer.h>

KVireoCommonJSAPI::KVireoCommonJSAPI(KxWebViewContainer *container)
    : KxWebViewAsynJSObject(container)
{
    if (container) {
        // Queued, so that a listener can reload the view without doing so inside the view's own
        // report.
        connect(container, &KxWebViewContainer::browserException, this,
                &KVireoCommonJSAPI::sig_reload, Qt::QueuedConnection);
    }
    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->getAccountSDK()) {
        connect(
            app->getAccountSDK(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
            [this] {
                // The change is not pushed while there is no event handler.
                if (KxJSApiEventHandler *events = eventHandler())
                    events->pushEvent("onAccountChanged", {});
            },
            Qt::QueuedConnection);
    }
}

void KVireoCommonJSAPI::initHandlers()
{
    KxWebViewAsynJSObject::initHandlers();
    setHandler("common.account", new KVireoAccountHandler(this, this));
    setHandler("common.util", new KVireoUtilHandler(this, this));
}

KxWebViewContainer *KVireoCommonJSAPI::webViewContainer() const
{
    return qobject_cast<KxWebViewContainer *>(container());
}

void KVireoCommonJSAPI::webFileReady(KxWebViewJSContext &context)
{
    QMap<QString, QString> info;
    const QVariantMap args = context.arguments();
    // Strings and nulls are copied as they are, because JSON text would put quotation marks around
    // a string and turn a null into the word null. The number 42 becomes the text 42.
    for (auto it = args.begin(); it != args.end(); ++it) {
        // As JSON text, a large number keeps all its digits.
        info.insert(it.key(), it->userType() == QMetaType::QString || it->isNull()
                                  ? it->toString()
                                  : JsonHelper::convertVariantToString(*it));
    }
    context.result()[g_str_callstatus] = g_str_ok;
    emit sig_webFileReady(info);
}

void KVireoCommonJSAPI::onMenuItemDataReady(KxWebViewJSContext &context)
{
    context.result()[g_str_callstatus] = g_str_ok;
    emit sig_menuItemDataReady(QJsonObject::fromVariantMap(context.arguments()));
}

void KVireoCommonJSAPI::closeDialog(KxWebViewJSContext &context)
{
    // Answered first, since the request may end in the removal of the view that made this call.
    context.result()[g_str_callstatus] = g_str_ok;
    if (KxWebViewContainer *view = webViewContainer())
        emit view->closeRequested();
}
