#pragma once

#include <QStringList>

/// Records, in order, the syncs of files and folders and the renames and links that the process
/// makes, as "sync PATH", "rename FROM TO", "move FROM TO" (a rename that replaces nothing) and
/// "link FROM TO", while it lives. For programs linked
/// with `synctrace`, which stands in for the C library's functions in the whole process.
class SyncTrace
{
public:
    SyncTrace();
    ~SyncTrace();
    SyncTrace(const SyncTrace &) = delete;
    SyncTrace &operator=(const SyncTrace &) = delete;

    QStringList events() const;
};
