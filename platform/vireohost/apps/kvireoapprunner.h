#pragma once

#include <QObject>

/// Starts the plug-ins' apps. They are products of their own, so a plain dialog shows what the app
/// was given, and "logs/shell.jsonl" notes it as "runApp".
class KVireoAppRunner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void on_processHost_vireoRunApp(const QString &appId, const QString &entry,
                                    const QString &context);
};
