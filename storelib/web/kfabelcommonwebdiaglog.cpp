#include "storelib/web/kfabelcommonwebdiaglog.h"

#include <tsulite/lite/klitestyle.h>
#include <windows.h>

#include <QKeyEvent>
#include <QPainter>
#include <QStackedLayout>

void KFabelDialogCloseButton::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(underMouse() ? QPalette::Highlight : QPalette::WindowText),
                        KLiteStyle::dpi()));
    const qreal inset = width() / 3.0;
    const QRectF cross = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

KFabelCommonWebDiaglog::KFabelCommonWebDiaglog(QWidget *parent)
    : KFabelCommonDragableWidget(parent)
    , m_closeButton(new KFabelDialogCloseButton(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_closeButton->setFixedSize(KLiteStyle::dpiScaledSize(30, 30));
    m_closeButton->setAttribute(Qt::WA_Hover);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(qobject_cast<QStackedLayout *>(layout()), &QStackedLayout::currentChanged,
            m_closeButton, &QWidget::raise);
}

void KFabelCommonWebDiaglog::onBrowserCreated()
{
    KFabelCommonDragableWidget::onBrowserCreated();
    connect(webViewContainer(), &KxWebViewContainer::closeExceptionWebPage, this, &QWidget::close);
}

/// The page passes on its own keys, but it has none while it is still hidden.
void KFabelCommonWebDiaglog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel))
        close();
    else
        KFabelCommonDragableWidget::keyPressEvent(event);
}

void KFabelCommonWebDiaglog::resizeEvent(QResizeEvent * /*event*/)
{
    m_closeButton->move(width() - m_closeButton->width(), 0);
}

void KFabelCommonWebDiaglog::onKeyBoardEvent(int key, int modifiers, int message)
{
    if (message == WM_KEYDOWN && key == VK_ESCAPE && modifiers == Qt::NoModifier)
        close();
}
