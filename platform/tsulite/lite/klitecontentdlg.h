#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

/// The suite's modal dialog: a title bar of its own, a text or a custom widget, and two buttons, of
/// which the left is the default. Parts without a text take no room.
class KLiteContentDlg : public QDialog
{
    Q_OBJECT

public:
    /// What `exec` answers. Escape counts as the title bar's close button.
    enum Result { RightButton = 0, LeftButton = 1, CloseButton = 2 };
    enum IconType { NoIcon = 0, WarningIcon = 2 };

    explicit KLiteContentDlg(QWidget *parent, IconType iconType = NoIcon);

    void setTitle(const QString &title);
    void setMainTitleText(const QString &text);
    void setContentText(const QString &richText);
    /// The dialog becomes its parent.
    void setCustomContentWidget(QWidget *widget);
    void setLeftButtonText(const QString &text);
    void setRightButtonText(const QString &text);

    void setVisible(bool visible) override;

public slots:
    virtual void onLeftButtonClicked();
    virtual void onRightButtonClicked();
    virtual void onCloseButtonClicked();
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLayout *createTitleBar(IconType iconType);
    QLayout *createButtonRow();

    QLabel *m_title;
    QLabel *m_mainTitle;
    QLabel *m_contentText;
    QVBoxLayout *m_body;
    QPushButton *m_leftButton;
    QPushButton *m_rightButton;
    std::optional<QPoint> m_grabPoint; ///< Where the title bar is being held.
};
