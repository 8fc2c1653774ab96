#include "mindtoppt/kwaitingwidget.h"

#include <QLabel>
#include <QMovie>

KWaitingWidget::KWaitingWidget(const QSize &animationSize)
    : QWidget(nullptr, Qt::FramelessWindowHint)
    , m_animation(new QMovie(":/gif/loading-data.gif", {}, this))
    , m_label(new QLabel(this))
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(255, 255, 255, 229));
    setPalette(colors); // The label inherits it.
    setAutoFillBackground(true);

    m_label->setFixedSize(animationSize);
    m_label->setMovie(m_animation);
    m_animation->setScaledSize(animationSize);
    m_animation->start();
}

void KWaitingWidget::resizeEvent(QResizeEvent * /*event*/)
{
    m_label->move(width() / 2 - m_label->width() / 2, height() / 2 - m_label->height() / 2);
}
