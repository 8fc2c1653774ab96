#pragma once

#include "vireohost/pages/kvireopluginwidget.h"

#include <QIcon>

QIcon applicationIcon();
/// One of the shell's line icons, drawn in the colour of the skin that is current then.
QIcon shellIcon(const QString &name);
QIcon pageIcon(KVireoPluginWidget::WidgetType type);

/// The text on one line, and with no ampersand taken for a shortcut.
QString asMenuText(const QString &text);

/// Sets a style sheet and keeps it in step with the skin. Its lengths are scaled to the screen, and
/// it may name the colours $frame, $surface, $hover, $line, $text, $secondary and $accent.
void setSkinnedStyleSheet(QWidget *widget, const char *sheet);
