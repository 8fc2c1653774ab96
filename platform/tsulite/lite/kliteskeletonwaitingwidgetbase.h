#pragma once

#include "tsulite/lite/klitewidget.h"

/// The base of widgets that stand in for a web page while it loads.
class KLiteSkeletonWaitingWidgetBase : public KLiteWidget
{
    Q_OBJECT

public:
    explicit KLiteSkeletonWaitingWidgetBase(QWidget *parent = nullptr);

    /// Takes on the colours of the current skin.
    virtual void restyle();
};
