#pragma once

#include <QMap>
#include <QString>

struct SREMonitorRecord
{
    QString module;
    QString category;
    QString message;
    QMap<QString, QString> extra = {};
    QString traceId = {};
    QString scene = {};
    int code = 0;
    int level = 4;
    int channel = 3;
};

/// The export "SREMonitorPost" of "appcasebox". Records go to "logs/monitor.jsonl".
using SREMonitorPostFunction = void (*)(const SREMonitorRecord *record);
