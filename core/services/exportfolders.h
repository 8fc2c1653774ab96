#pragma once

#include <QString>

/// The folder where exports of a type of diagram go, "flow" or "mind": the one last chosen for that
/// type, or the desktop. Any other type has the desktop.
QString exportFolder(const QString &type);
