#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QPropertyAnimation;
class QTimer;

/// A short message in a window of its own that fades in over a widget, stays a while and closes. It
/// never takes the focus, and its text is plain.
class KLiteToastWidget : public QFrame
{
    Q_OBJECT

public:
    enum MessageType { InfoMessage = 1, ErrorMessage = 2 };
    enum IconType { NoIcon = 0, InfoIcon = 1, ErrorIcon = 3 };

    explicit KLiteToastWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Tool);

    void setMessageType(MessageType type);
    void setIconType(IconType type);
    void setText(const QString &text);
    QString text() const;

    // In milliseconds.
    void setShowUpDuration(int duration) { m_showUpDuration = duration; }
    void setStayDuration(int duration) { m_stayDuration = duration; }
    void setShowOffDuration(int duration) { m_showOffDuration = duration; }

    // All three are on at first.
    void setAutoHide(bool on) { m_autoHide = on; }
    /// Whether the toast goes when its anchor is hidden.
    void setAutoVisible(bool on) { m_autoVisible = on; }
    /// Whether the toast follows when its anchor's window is moved or resized.
    void setFlowAnchor(bool on) { m_flowAnchor = on; }

    /// Along an axis that `alignment` does not name, the toast is centred.
    void show(QWidget *anchor, Qt::Alignment alignment);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitText();
    void place();
    void fadeTo(double opacity, int duration);
    void onFaded();

    QLabel *m_icon;
    QLabel *m_text;
    QPropertyAnimation *m_fade;
    QTimer *m_stayTimer;
    QPointer<QWidget> m_anchor;
    Qt::Alignment m_alignment;
    int m_showUpDuration = 200;
    int m_stayDuration = 2000;
    int m_showOffDuration = 200;
    bool m_autoHide = true;
    bool m_autoVisible = true;
    bool m_flowAnchor = true;
};
