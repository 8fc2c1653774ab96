#pragma once

#include <QVariantMap>

/// What an app is started with.
class KAppContext
{
public:
    /// The form in which the app runner takes it: a JSON object.
    static QString switchMapToString(const QVariantMap &params);
};
