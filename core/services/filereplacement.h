#pragma once

#include <QString>

// Each of these replaces its target in one step: whatever fails, and even if the process is killed,
// the target holds its whole old or its whole new content.

bool replaceFileByCopying(const QString &source, const QString &target);
bool replaceFileContent(const QString &target, const QByteArray &content);

/// True for a name that, joined to a folder, names an entry of that very folder.
bool isPlainFileName(const QString &name);
