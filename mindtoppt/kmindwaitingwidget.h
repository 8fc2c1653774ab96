#pragma once

#include <QWidget>

class QMovie;

/// The animation of the local-page conversion dialog, in the colours of the skin.
class KMindWaitingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KMindWaitingWidget(QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QMovie *m_animation;
};
