#pragma once

#include <QWidget>

/// A plain container that the skin's style sheet can paint. In the kit, a widget's theme class is
/// its object name.
class KLiteWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KLiteWidget(QWidget *parent = nullptr);
};
