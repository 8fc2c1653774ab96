#pragma once

#include <QRect>

/// Scales sizes that were designed for 96 dots per inch.
class KLiteStyle
{
public:
    /// The factor: the primary screen's logical resolution over 96, to the nearest quarter.
    static double dpi();
    static int dpiScaled(int length);
    static QSize dpiScaledSize(int width, int height);
    static QRect dpiScaledRect(int x, int y, int width, int height);
    static QRect dpiScaledRect(const QRect &rect);
};
