/*
 * Multiplies design lengths by a factor read anew on each call, and rounds each result to whole
 * pixels.
 */
#include "tsulite/lite/klitestyle.h"

#include <QGuiApplication>
#include <QScreen>

double KLiteStyle::dpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 110 dots per inch give 4.58 quarters, rounded to 5, so a factor of 1.25; 100 give 4.17, so
    // 1. Without a screen it is 1.
    return screen ? qRound(screen->logicalDotsPerInch() / 96 * 4) / 4.0 : 1;
}

int KLiteStyle::dpiScaled(int length)
{
    return qRound(length * dpi());
}

QSize KLiteStyle::dpiScaledSize(int width, int height)
{
    return {dpiScaled(width), dpiScaled(height)};
}

QRect KLiteStyle::dpiScaledRect(int x, int y, int width, int height)
{
    return {dpiScaled(x), dpiScaled(y), dpiScaled(width), dpiScaled(height)};
}

QRect KLiteStyle::dpiScaledRect(const QRect &rect)
{
    return dpiScaledRect(rect.x(), rect.y(), rect.width(), rect.height());
}
