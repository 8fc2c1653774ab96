#pragma once

#include <QVariantMap>

class QWidget;

/// The scale ("dpi") and the available "width" and "height" of the widget's screen. Empty for a
/// widget that has no window yet.
QVariantMap getScreenInfo(const QWidget *widget);

/// True on half of all devices. With the date, it is another half every day.
bool isInAbTestSample(bool withDate);
