#pragma once

#include <QString>

/// False, with `digest` left alone, for a file of more than 5 MiB, whatever size it reports. The
/// digest of one that cannot be read is empty.
bool fileMd5Hex(const QString &path, QString &digest);
