#include "appcasebox/sremonitor.h"

#include <tsulite/app/jsonhelper.h>
#include <zeb/profile.h>

extern "C" void SREMonitorPost(const SREMonitorRecord *record)
{
    zeb::profile::appendRecord("monitor.jsonl",
                               {{"module", record->module},
                                {"category", record->category},
                                {"message", record->message},
                                {"extra", JsonHelper::toVariantMap(record->extra)}});
}
