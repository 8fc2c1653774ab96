#pragma once

#include <QString>

/// An add-on's library, which does all its work while it is loaded and unloaded. It stays loaded as
/// long as this object lives.
class KVireoAddOn
{
public:
    KVireoAddOn() = default;
    ~KVireoAddOn();
    Q_DISABLE_COPY_MOVE(KVireoAddOn)

    /// Loads it from the folder of that name in "addons".
    bool load(const QString &name, QString *error);

private:
    void *m_library = nullptr;
};
