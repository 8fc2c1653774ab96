#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

/// Rounds the corners of a frameless window and lets it cast a shadow. The shadow is drawn into the
/// window's parent window, so that it needs no compositor.
class KLiteShadowBorder : public QObject
{
    Q_OBJECT

public:
    /// `width` is the shadow's reach at 96 dots per inch. A strong shadow is darker.
    KLiteShadowBorder(QObject *parent, QWidget *host, bool strong, int width,
                      const QString &name = {});
    ~KLiteShadowBorder() override;

    void setRadius(int radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void roundCorners();
    void followHost();
    void paintShadow();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_shadow;
    bool m_strong;
    int m_width;
    int m_radius = 0;
};
