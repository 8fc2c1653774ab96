#pragma once

#include <QHash>
#include <QObject>

/// The data-collection client. Events go to "logs/events.jsonl" and nowhere else.
class KDcInfoC : public QObject
{
    Q_OBJECT

public:
    explicit KDcInfoC(QObject *parent);

    /// Null when the application has none.
    static KDcInfoC *instance();

    void postGeneralEvent(const QString &name, const QHash<QString, QString> &params, int category,
                          int level, double probability, bool immediately);
};

class KDcInfoCDetail
{
public:
    /// The feature switch "FirebasePlatform", which is off by default.
    static bool isFirebasePlatform();
    static QString getVersion();
    /// The distribution channel.
    static QString getMC();
    /// The device id: random, and kept in the profile.
    static QString getHdid();
};
