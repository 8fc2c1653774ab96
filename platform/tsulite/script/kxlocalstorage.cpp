/*
 * Stores each page text in a group of its own in the profile's file, with the value beside its
 * time stamp. Every call opens the file anew, so objects of this class hold no state of their own.
 */
#include "tsulite/script/kxlocalstorage.h"

#include <zeb/settings.h>

#include <QDateTime>
#include <QUrl>

namespace tsulite {
namespace {

constexpr char kStorageFile[] = "localstorage.ini";

/// Encoded, because a slash in a key would name a group. The prefix keeps the empty key from naming
/// the whole file.
QString groupOf(const QString &key)
{
    // "a/b" becomes "key-a%2Fb", and the empty key becomes "key-".
    return "key-" + QUrl::toPercentEncoding(key);
}

QStringList splitKeys(const QString &keyList)
{
    // Empty parts are dropped: "a,,b" gives "a" and "b".
    return keyList.split(',', Qt::SkipEmptyParts);
}

} // namespace

void KxLocalStorage::webStorageSet(const QString &key, const QString &value)
{
    zeb::KProfileSettings file(kStorageFile);
    file.beginGroup(groupOf(key));
    file.setValue("value", value);
    file.setValue("stamp", QDateTime::currentMSecsSinceEpoch());
}

void KxLocalStorage::webStorageBatchGet(const QString &keyList, QStringList &keys,
                                        QStringList &values, QStringList &stamps) const
{
    const zeb::KProfileSettings file(kStorageFile);
    for (const QString &key : splitKeys(keyList)) {
        const QString group = groupOf(key);
        // A key without a value adds to none of the lists, so the three stay in step but can be
        // shorter than the key list.
        if (!file.contains(group + "/value"))
            continue;
        keys << key;
        values << file.text(group + "/value");
        stamps << file.text(group + "/stamp");
    }
}

void KxLocalStorage::webStorageBatchDel(const QString &keyList)
{
    zeb::KProfileSettings file(kStorageFile);
    // Removes the whole group, value and stamp together.
    for (const QString &key : splitKeys(keyList))
        file.remove(groupOf(key));
}

} // namespace tsulite
