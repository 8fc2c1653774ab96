#pragma once

#include <QColor>
#include <QIcon>

/// What the current skin holds. Without a skin, each answers its fallback.
class KDrawHelper
{
public:
    /// "<name>.svg" or "<name>.png" from the skin's icon search paths.
    static QIcon loadIcon(const QString &name);
    /// The class "CommonThemePalette" has "kd-color-background-top", "kd-color-background-base",
    /// "kd-color-text-primary", "kd-color-text-secondary", "kd-color-line" and "kd-color-accent".
    static QColor getColorFromTheme(const QString &themeClass, const QString &name,
                                    const QColor &fallback = {}, bool useCache = true);
    static int getHintFromTheme(const QString &themeClass, const QString &name, int fallback);
    /// "light" or "dark".
    static QString getCurrentSkinNameFromTheme();
};
