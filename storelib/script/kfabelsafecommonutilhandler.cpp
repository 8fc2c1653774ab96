#include "storelib/script/kfabelsafecommonutilhandler.h"

KFabelSafeCommonUtilHandler::KFabelSafeCommonUtilHandler(QObject *parent,
                                                         KxWebViewAsynJSObject *jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
{
}
