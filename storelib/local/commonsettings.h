#pragma once

#include <QString>

// With `useIni` a setting lies in "common.ini", in the group's folder among the suite's data.
// Without it, it lies in that group of the plug-in settings.

QString readCommonSetting(const QString &group, const QString &key, bool useIni);
void writeCommonSetting(const QString &group, const QString &key, const QString &value,
                        bool useIni);
