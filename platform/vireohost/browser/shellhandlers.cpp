/*
 * Carries out two script calls, an account login and the opening of an address in a tab. Each
 * tries its action and then reports through answer, which adds a message only on failure.
 */
#include "vireohost/browser/shellhandlers.h"

#include "vireohost/kvireoapplication.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireomainwindow.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <zeb/guardlet.h>

namespace {

void answer(KxWebViewJSContext &context, bool ok, const char *errorMessage)
{
    context.result()[g_str_callstatus] = ok ? g_str_ok : g_str_error;
    if (!ok)
        context.result()[g_str_errormsg] = errorMessage;
}

bool openInTab(KVireoMainWindow &window, const QString &url)
{
    // Text that fails the web address check goes to the window's openAddress, whose result decides
    // the answer.
    if (!zeb::guardlet::KProcess::checkUrl(url))
        return window.openAddress(url);
    return window.centralArea()->addBrowserPage(url, true, KVireoPluginWidget::Browser, nullptr, {},
                                                {});
}

} // namespace

void KVireoAccountHandler::login(KxWebViewJSContext &context)
{
    const KCoreApplication *app = KCoreApplication::instance();
    kacctoutsdk::KAccountSdkProxy *sdk = app ? app->getAccountSDK() : nullptr;
    if (sdk)
        sdk->login(context.arguments());
    // Success means that a service was there to take the request, not that the login has
    // succeeded.
    answer(context, sdk, "there is no account service");
}

void KVireoUtilHandler::innerOpenUrl(KxWebViewJSContext &context)
{
    KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this);
    // The window is tested first, so it is dereferenced only when one was found.
    answer(context, window && openInTab(*window, context.getValue("url").toString()),
           "the address cannot be opened");
}
