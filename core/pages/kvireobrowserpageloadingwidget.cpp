/*
 * Shows an animation, centred on white, in a frameless tool window owned by the page. The
 * animation starts with construction and is not tied to showing or hiding.
 */
#include "core/pages/kvireobrowserpageloadingwidget.h"

#include <tsulite/lite/klitestyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>

KVireoBrowserPageLoadingWidget::KVireoBrowserPageLoadingWidget(QWidget *page)
    : QWidget(page, Qt::Tool | Qt::FramelessWindowHint)
{
    auto *label = new QLabel(this);
    label->setFixedSize(KLiteStyle::dpiScaledSize(80, 88));
    auto *animation = new QMovie(":/gif/browserpage_loading.gif", {}, this);
    // Scaled by hand, as the label would otherwise show the movie at its own size.
    animation->setScaledSize(label->size());
    label->setMovie(animation);
    animation->start();

    auto *layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void KVireoBrowserPageLoadingWidget::paintEvent(QPaintEvent * /*event*/)
{
    QPainter(this).fillRect(rect(), Qt::white);
}
