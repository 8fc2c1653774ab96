#pragma once

#include "storelib/web/kfabelcommonwebwidget.h"

/// A store page by which its window can be dragged. The script object takes part through the
/// signals `dragWidget()` and `setDragArea(QRect)`, if it has them.
class KFabelCommonDragableWidget : public KFabelCommonWebWidget
{
    Q_OBJECT

public:
    using KFabelCommonWebWidget::KFabelCommonWebWidget;

    int GetWidgetType() const override { return DraggableWidget; }
    QRect dragArea() const { return m_dragArea; }

signals:
    /// The window has begun to follow the cursor.
    void dragWidget(uint message, const QPoint &cursor);

protected:
    void onBrowserCreated() override;
    void onWebViewWinMessage(qint64 window, uint message, quint64 parameter) override;
    void startWindowDrag() override;

private slots:
    void onDragWidget();
    void onSetDragArea(const QRect &area);
    void onCefViewMouseLButtonUp(const QPoint &position);
    void onCefViewMouseMove(const QPoint &position);

private:
    QRect m_dragArea;
    QPoint m_dragStart;
    bool m_dragging = false;
};
