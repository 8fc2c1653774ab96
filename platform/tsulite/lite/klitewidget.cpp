/*
 * Turns on the attribute without which Qt leaves the style sheet background of a QWidget subclass
 * unpainted.
 */
#include "tsulite/lite/klitewidget.h"

KLiteWidget::KLiteWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}
