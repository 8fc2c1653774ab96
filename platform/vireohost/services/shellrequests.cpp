#include "vireohost/services/shellrequests.h"

#include <zeb/profile.h>

void noteShellRequest(const QString &call, const QVariantMap &args)
{
    zeb::profile::recordShellCall(call, args);
}
