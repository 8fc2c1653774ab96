#include "tsulite/app/kprivilegeresource.h"

#include <zeb/profile.h>

void KPrivilegeResource::getInsufficientOstrelConfig(const QString &channelCode,
                                                     const QString &from,
                                                     const QVariantMap &extraData, bool noCache,
                                                     int timeOut, const QVariantMap & /*options*/,
                                                     bool /*async*/)
{
    zeb::profile::recordShellCall("getInsufficientOstrelConfig", {{"channelCode", channelCode},
                                                                  {"from", from},
                                                                  {"extraData", extraData},
                                                                  {"noCache", noCache},
                                                                  {"timeOut", timeOut}});
}
