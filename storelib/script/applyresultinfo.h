#pragma once

#include <QVariantMap>

namespace fabel {

/// Why a resource could not be used. A store page tells its user through `publishMsg`.
enum class FunctionError { None, DownloadFailed, ApplyFailed };

} // namespace fabel

/// The outcome of applying a resource to a document.
struct ApplyResultInfo
{
    QString resType;
    QString id;
    /// "jsContextJsonIn" holds the saved script call that asked for it, if one did.
    QVariantMap extra;
    int errorCode = 0;
};
