#pragma once

#include <kdownload/kdownloadtask.h>

#include <QMap>
#include <QStringList>

/// The user's profession, by which the store recommends templates. It is asked of the store's
/// service and kept in the plug-in settings for seven days, as are the answers to group matches.
class KUserProfessionHelper : public QObject
{
    Q_OBJECT

public:
    explicit KUserProfessionHelper(QObject *parent = nullptr);

    /// "<tag>_<groups>". A stale cache starts a query, whose answer serves later calls.
    QString profession();

private slots:
    void onQueryInfoSuccess(TASKID id, const QString &savePath);
    void onQueryInfoError(TASKID id, const KDownloadErrorInfo &error);
    /// For a task whose property "argInclude" holds what was to be matched.
    void onQueryGroupMatchSuccess(TASKID id, const QString &savePath);
    void onQueryGroupMatchError(TASKID id, const KDownloadErrorInfo &error);

private:
    struct GroupMatchEntry
    {
        QString argInclude;
        QStringList result;
        bool bMatch = false;
        qint64 tsLast = 0;
    };

    void load();
    void save() const;
    void queryProfession();
    void loadGroupMatchCache();
    void saveGroupMatchCache() const;
    /// The task that sent the signal, or null. It is deleted later.
    KDownloadTask *takeSendingTask() const;

    QString m_tag;
    QString m_group;
    qint64 m_timestamp = 0;
    QMap<QString, GroupMatchEntry> m_groupMatches;
};
