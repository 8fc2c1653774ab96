#pragma once

#include <QWidget>

/// The animation that covers a diagram page while it loads. It is white in either skin.
class KVireoBrowserPageLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVireoBrowserPageLoadingWidget(QWidget *page);

protected:
    void paintEvent(QPaintEvent *event) override;
};
