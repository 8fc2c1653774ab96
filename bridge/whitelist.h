#pragma once

#include <QString>

/// True when pages may call the method of that name. A refusal is reported.
bool admitScriptCall(const QString &name);
