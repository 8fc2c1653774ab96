#include "storelib/script/kfabelsafecommonjsapi.h"

#include "storelib/script/kfabelcommonjsapi.h"

#include <zeb/guardlet.h>

namespace {

constexpr char kEmptyInterface[] = "empty interface";
constexpr char kIllegalUrl[] = "parameter of 'url' is empty or is not legal";

bool hasLegalUrl(const KxWebViewJSContext &context)
{
    const QString url = context.getValue("url").toString();
    return !url.isEmpty() && zeb::guardlet::KProcess::checkUrl(url);
}

} // namespace

KFabelSafeCommonJSAPI::KFabelSafeCommonJSAPI(KxWebViewJsApiRunner *runner,
                                             KFabelCommonJsApi *fullApi)
    : KxCommonJsApi(runner)
    , m_fullApi(fullApi)
{
}

void KFabelSafeCommonJSAPI::checkNetworkUrl(KxWebViewJSContext &context)
{
    setError(context, kEmptyInterface);
}

void KFabelSafeCommonJSAPI::checkUserLogin(KxWebViewJSContext &context)
{
    if (allowAccountCall(context))
        KxCommonJsApi::checkUserLogin(context);
}

void KFabelSafeCommonJSAPI::getUserInfoCookie(KxWebViewJSContext &context)
{
    if (allowAccountCall(context))
        KxCommonJsApi::getUserInfoCookie(context);
}

void KFabelSafeCommonJSAPI::httpGet(KxWebViewJSContext &context)
{
    if (hasLegalUrl(context))
        KxCommonJsApi::httpGet(context);
    else
        setError(context, kIllegalUrl);
}

void KFabelSafeCommonJSAPI::httpPost(KxWebViewJSContext &context)
{
    if (hasLegalUrl(context))
        KxCommonJsApi::httpPost(context);
    else
        setError(context, kIllegalUrl);
}

void KFabelSafeCommonJSAPI::httpDelete(KxWebViewJSContext &context)
{
    setError(context, kEmptyInterface);
}

void KFabelSafeCommonJSAPI::navigateOnNewWidget(KxWebViewJSContext &context)
{
    if (hasLegalUrl(context))
        KxCommonJsApi::navigateOnNewWidget(context);
}

void KFabelSafeCommonJSAPI::nuboOpenVipAutoLoginUrl(KxWebViewJSContext &context)
{
    setError(context, kEmptyInterface);
}

void KFabelSafeCommonJSAPI::openFabelUnifyPayDlg(KxWebViewJSContext &context)
{
    if (hasLegalUrl(context))
        KxCommonJsApi::openFabelUnifyPayDlg(context);
}

void KFabelSafeCommonJSAPI::getUserLoginInfo(KxWebViewJSContext &context)
{
    if (allowAccountCall(context))
        KxCommonJsApi::getUserLoginInfo(context);
}

void KFabelSafeCommonJSAPI::navigateOnNewCefWidget(KxWebViewJSContext &context)
{
    setError(context, kEmptyInterface);
}

void KFabelSafeCommonJSAPI::registPushUIEventHandler(KxWebViewJSContext &context)
{
    if (m_fullApi)
        m_fullApi->registPushUIEventHandler(context);
}

void KFabelSafeCommonJSAPI::webLoadFinish(KxWebViewJSContext &)
{
    emit webPageInitialed();
}

bool KFabelSafeCommonJSAPI::allowAccountCall(KxWebViewJSContext &context) const
{
    if (restrictionLevel() == 0)
        return true;
    setError(context, kEmptyInterface);
    return false;
}
