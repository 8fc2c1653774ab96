#pragma once

#include <QString>

/// The base URL of a named online service; empty without a domain manager.
QString serviceDomainUrl(const QString &key);
