#pragma once

#include <QWidget>

class QLabel;
class QMovie;

/// The animation of the native conversion dialog.
class KWaitingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KWaitingWidget(const QSize &animationSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QMovie *m_animation;
    QLabel *m_label;
};
