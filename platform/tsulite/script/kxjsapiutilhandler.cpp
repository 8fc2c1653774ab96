/*
 * Answers page requests to test whether a path exists and to open a web address, writing the
 * outcome into the call's context.
 */
#include "tsulite/script/kxjsapiutilhandler.h"

#include "tsulite/web/browsing.h"
#include "tsulite/web/kxwebviewcontainer.h"

#include <QFileInfo>

void KxJSApiUtilHandler::isFileExist(KxWebViewJSContext &context)
{
    context.result()[g_str_callstatus] = g_str_ok;
    // True for folders as well as files, and false for an empty path.
    context.result()["exist"] = QFileInfo::exists(context.getValue("path").toString());
}

void KxJSApiUtilHandler::innerOpenUrl(KxWebViewJSContext &context)
{
    if (tsulite::openInBrowser(context.getValue("url").toString(), container()))
        context.result()[g_str_callstatus] = g_str_ok;
    else
        setError(context, "the url cannot be opened");
}
