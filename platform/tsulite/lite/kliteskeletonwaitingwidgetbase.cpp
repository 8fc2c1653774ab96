/*
 * Fills itself with the palette's base colour, and takes the application's palette anew when
 * restyle is called.
 */
#include "tsulite/lite/kliteskeletonwaitingwidgetbase.h"

#include <QApplication>

KLiteSkeletonWaitingWidgetBase::KLiteSkeletonWaitingWidgetBase(QWidget *parent)
    : KLiteWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void KLiteSkeletonWaitingWidgetBase::restyle()
{
    setPalette(QApplication::palette());
}
