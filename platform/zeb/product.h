#pragma once

#include <QString>

namespace zeb {

QString organization();
QString productName();
QString appName();

namespace info {
QString version();
}

namespace product {
QString distribNumber();
}

} // namespace zeb
