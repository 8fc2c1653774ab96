#pragma once

#include <QWidget>

class QLabel;
class QMovie;

/// The animation that an embedded view shows while it loads. It follows the skin.
class KVireoNewDocsWaitingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVireoNewDocsWaitingWidget(QWidget *parent);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onSkinChanged();

private:
    QMovie *m_lightAnimation = nullptr;
    QMovie *m_darkAnimation = nullptr;
    QLabel *m_label = nullptr;
};
