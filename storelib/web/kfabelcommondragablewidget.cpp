#include "storelib/web/kfabelcommondragablewidget.h"

#include <tsulite/lite/klitestyle.h>
#include <windows.h>

#include <QApplication>

void KFabelCommonDragableWidget::onBrowserCreated()
{
    KFabelCommonWebWidget::onBrowserCreated();
    connectScriptSignal(SIGNAL(dragWidget()), SLOT(onDragWidget()));
    connectScriptSignal(SIGNAL(setDragArea(QRect)), SLOT(onSetDragArea(QRect)));
}

void KFabelCommonDragableWidget::onWebViewWinMessage(qint64 /*window*/, uint message,
                                                     quint64 /*parameter*/)
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    if (message == WM_LBUTTONUP)
        onCefViewMouseLButtonUp(position);
    else if (message == WM_MOUSEMOVE)
        onCefViewMouseMove(position);
}

void KFabelCommonDragableWidget::onDragWidget()
{
    m_dragStart = QCursor::pos();
    m_dragging = true;
}

void KFabelCommonDragableWidget::onSetDragArea(const QRect &area)
{
    constexpr double kAlwaysScaledFrom = 1.5;
    const KxWebViewContainer *view = webViewContainer();
    const bool scaled = KLiteStyle::dpi() >= kAlwaysScaledFrom
                        || (view && view->getImplementationType() != KxWebViewContainer::WebKit);
    m_dragArea = scaled ? KLiteStyle::dpiScaledRect(area) : area;
}

void KFabelCommonDragableWidget::onCefViewMouseLButtonUp(const QPoint & /*position*/)
{
    m_dragging = false;
}

void KFabelCommonDragableWidget::onCefViewMouseMove(const QPoint & /*position*/)
{
    if (m_dragging
        && (m_dragStart - QCursor::pos()).manhattanLength() > QApplication::startDragDistance())
        startWindowDrag();
}

void KFabelCommonDragableWidget::startWindowDrag()
{
    m_dragging = false; // The window manager takes the mouse, and the release with it.
    KFabelCommonWebWidget::startWindowDrag();
    emit dragWidget(WM_MOUSEMOVE, QCursor::pos());
}
