#pragma once

#include <QStringList>

namespace tsulite {

/// Texts that the suite's pages keep across restarts, in "localstorage.ini" in the profile. A key
/// list is the keys with commas between them.
class KxLocalStorage
{
public:
    /// Stores the value, stamped with the time in milliseconds since 1970.
    void webStorageSet(const QString &key, const QString &value);
    /// Appends one entry to each list for every key that has a value.
    void webStorageBatchGet(const QString &keyList, QStringList &keys, QStringList &values,
                            QStringList &stamps) const;
    void webStorageBatchDel(const QString &keyList);
};

} // namespace tsulite
