#pragma once

#include <QUrl>

namespace tsulite {

/// The origin as a page's `location.origin` spells it. Empty for an address without a host, whose
/// origin is shared with nobody.
QString originOf(const QUrl &url);

/// The origins of the named services.
QStringList namedOrigins();

} // namespace tsulite
