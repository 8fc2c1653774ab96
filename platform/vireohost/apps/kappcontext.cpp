/*
 * Serializes an app's start parameters by handing the map to the JSON helper.
 */
#include "vireohost/apps/kappcontext.h"

#include <tsulite/app/jsonhelper.h>

QString KAppContext::switchMapToString(const QVariantMap &params)
{
    return JsonHelper::variantMapSerialize(params);
}
