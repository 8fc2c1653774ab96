#pragma once

#include "storelib/web/kfabelcommondragablewidget.h"

#include <QAbstractButton>

class KFabelDialogCloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// A store page as a frameless dialog, which its close button or Escape closes.
class KFabelCommonWebDiaglog : public KFabelCommonDragableWidget
{
    Q_OBJECT

public:
    explicit KFabelCommonWebDiaglog(QWidget *parent = nullptr);

    int GetWidgetType() const override { return DialogWidget; }

protected:
    void onBrowserCreated() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onKeyBoardEvent(int key, int modifiers, int message) override;

private:
    KFabelDialogCloseButton *m_closeButton;
};
