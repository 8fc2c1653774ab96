#include "storelib/profession/kuserprofessionhelper.h"

#include "core/services/downloads.h"
#include "core/services/serviceurls.h"
#include "storelib/modules/storeinterfaces.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kdcinfoc.h>
#include <zeb/settings.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>

namespace {

constexpr qint64 kValidityMs = std::chrono::milliseconds(std::chrono::days(7)).count();
constexpr char kGroupMatchKey[] = "groupMatchQueryCache";

class ProfessionSettings : public zeb::KPluginsSettings
{
public:
    ProfessionSettings() { beginGroup("kuserprofession"); }

    /// The element of a list that has exactly one, and otherwise nothing.
    QString onlyElement(const QString &key) const
    {
        const QStringList list = value(key).toStringList();
        return list.size() == 1 ? list.first() : QString();
    }
};

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString cacheDigest(const QString &encodedGroup, const QString &encodedTag, qint64 timestamp)
{
    const QString text = encodedGroup + encodedTag + QString::number(timestamp);
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

/// The "data" of an answer that says "ok". Invalid for any other answer.
QVariant answerData(const KDownloadTask &task)
{
    const QJsonObject answer = JsonHelper::convertByteArrayToQJson(task.getData());
    return answer["result"] == "ok" ? answer["data"].toVariant() : QVariant();
}

} // namespace

KUserProfessionHelper::KUserProfessionHelper(QObject *parent)
    : QObject(parent)
{
    loadGroupMatchCache();
}

QString KUserProfessionHelper::profession()
{
    load();
    return QString("%1_%2").arg(m_tag, m_group);
}

void KUserProfessionHelper::load()
{
    const ProfessionSettings settings;
    const QString group = settings.onlyElement("groups");
    const QString tag = settings.value("tag").toString();
    m_timestamp = settings.value("timestamp", 0).toLongLong();
    m_group.clear();

    if (m_timestamp < now() - kValidityMs
        || settings.value("md5").toString() != cacheDigest(group, tag, m_timestamp)) {
        queryProfession();
    } else if (IKFabelBase *base = getFabelBase()) {
        m_group = base->decode(group);
        m_tag = base->decode(tag);
    }
}

void KUserProfessionHelper::save() const
{
    IKFabelBase *base = getFabelBase();
    const QString group = base ? base->encode(m_group) : QString();
    const QString tag = base ? base->encode(m_tag) : QString();

    ProfessionSettings settings;
    settings.setValue("timestamp", m_timestamp);
    settings.setValue("groups", QStringList{group});
    settings.setValue("tag", tag);
    settings.setValue("md5", cacheDigest(group, tag, m_timestamp));
}

void KUserProfessionHelper::queryProfession()
{
    const QString device = JsonHelper::variantMapSerialize({{"hdid", KDcInfoCDetail::getHdid()}});
    IKFabelBase *base = getFabelBase();
    const QString signedPart = base ? base->signQuery(device) : QString();
    const QString client = QString("pc_common_client_%1_%2_")
                               .arg(KDcInfoCDetail::getVersion(), KDcInfoCDetail::getMC());

    KDownloadParams params;
    params.setUrl(QString("%1/proxy/fabel/partner.php/api/startup/v2/pro_recommend/profession_v2"
                          "?cv=tag_group&rmsp=%2&%3")
                      .arg(serviceDomainUrl("fabelapiquelm"), client, signedPart));
    params.setOperation(KDownloadParams::Get);
    params.setPriority(KDownloadParams::High);
    startDownloadTask(params, this, &KUserProfessionHelper::onQueryInfoSuccess,
                      &KUserProfessionHelper::onQueryInfoError);
}

void KUserProfessionHelper::onQueryInfoSuccess(TASKID, const QString &)
{
    const KDownloadTask *task = takeSendingTask();
    if (!task)
        return;
    // A refusal counts too, so that the service is asked once a week at most.
    m_timestamp = now();
    if (const QVariant data = answerData(*task); data.isValid()) {
        m_group = data.toMap().value("group").toStringList().join(';');
        m_tag = data.toMap().value("tag").toString();
    }
    save();
}

void KUserProfessionHelper::onQueryInfoError(TASKID, const KDownloadErrorInfo &)
{
    takeSendingTask();
}

void KUserProfessionHelper::onQueryGroupMatchSuccess(TASKID, const QString &)
{
    const KDownloadTask *task = takeSendingTask();
    if (!task)
        return;
    const QString argument = task->property("argInclude").toString();
    const QVariant data = answerData(*task);
    m_groupMatches.insert(argument,
                          {argument, data.toStringList(), !data.toList().isEmpty(), now()});
    saveGroupMatchCache();
}

void KUserProfessionHelper::onQueryGroupMatchError(TASKID id, const KDownloadErrorInfo &error)
{
    onQueryInfoError(id, error);
}

void KUserProfessionHelper::loadGroupMatchCache()
{
    const QString hex = ProfessionSettings().onlyElement(kGroupMatchKey);
    const QJsonObject cache =
        JsonHelper::convertByteArrayToQJson(QByteArray::fromHex(hex.toLatin1()));
    for (const QJsonValue stored : cache["caches"].toArray()) {
        const GroupMatchEntry entry{
            stored["argInclude"].toString(), stored["result"].toString().split('|'),
            stored["bMatch"].toBool(), stored["tsLast"].toVariant().toLongLong()};
        if (entry.tsLast > now() - kValidityMs)
            m_groupMatches.insert(entry.argInclude, entry);
    }
}

void KUserProfessionHelper::saveGroupMatchCache() const
{
    QJsonArray entries;
    for (const GroupMatchEntry &entry : m_groupMatches) {
        entries << QJsonObject{{"argInclude", entry.argInclude},
                               {"bMatch", entry.bMatch},
                               {"tsLast", entry.tsLast},
                               {"result", entry.result.join('|')}};
    }
    const QString json = JsonHelper::convertQJsonToString({{"caches", entries}});
    ProfessionSettings().setValue(kGroupMatchKey, QStringList{json.toUtf8().toHex()});
}

KDownloadTask *KUserProfessionHelper::takeSendingTask() const
{
    auto *task = qobject_cast<KDownloadTask *>(sender());
    if (task)
        task->deleteLater();
    return task;
}
