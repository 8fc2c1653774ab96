#pragma once

#include <QObject>

namespace apache::thrift {
class TBase;
}

/// The shell's client of the cloud service, which is a product of its own. Each call is noted in
/// "logs/shell.jsonl" under its name. A record is serialised, and appears as {"<field id>": value}.
/// No reply ever reaches a receiver.
class KVireoCloudSvrProxy : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void addRoamingFileRecord(const QString &name, const QString &fileId, const QString &groupId,
                              const QString &parentId, const QString &appType,
                              const QString &operation, const QString &status, QObject *receiver,
                              const QString &replySlot);
    void delRoamingFileRecord(const apache::thrift::TBase &record, QObject *receiver,
                              const QString &replySlot);
    /// The argument's data points to a `const apache::thrift::TBase`.
    QString callByName(const QString &method, QGenericArgument argument, QObject *receiver,
                       const QString &replySlot);
};
