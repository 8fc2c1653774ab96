#include "storelib/script/kfabelcommonutilhandler.h"

KFabelCommonUtilHandler::KFabelCommonUtilHandler(QObject *parent, KxWebViewAsynJSObject *jsObject)
    : KxJSApiUtilHandler(parent, jsObject)
{
}
