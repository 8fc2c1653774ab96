#pragma once

#include <QVariantMap>

/// Notes a request in "logs/shell.jsonl", without secrets (`zeb::profile::withoutSecrets`).
void noteShellRequest(const QString &call, const QVariantMap &args);
