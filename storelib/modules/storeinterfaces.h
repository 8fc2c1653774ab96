#pragma once

#include <kfabelbase/ikfabelbase.h>
#include <kfabelbase/ikfabeluserinfo.h>

/// Fills `cache` with an export of the store base, unless it is filled already.
void resolveFabelBaseExportByPlugin(const QString &exportName, QFunctionPointer *cache);

// Both answer null when the store base is missing, report that, and try again on the next call.
IKFabelUserInfo *getFabelUserInfo();
IKFabelBase *getFabelBase();

/// True for a plug-in that is configured, or whose library lies in the add-on folder.
bool pluginExists(const QString &name);
