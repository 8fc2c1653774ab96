#pragma once

#include <QVariantMap>

/// The values with every session left out, be it under a key, in JSON text or in an address's
/// query. Only the fact that there was one remains.
QVariantMap withoutSessions(const QVariantMap &values);

/// Notes a request in "logs/shell.jsonl", without sessions.
void noteShellRequest(const QString &call, const QVariantMap &args);
