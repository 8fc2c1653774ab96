/*
 * Builds a frameless dialog whose texts and buttons start hidden and appear once a setter gives
 * them a text. The buttons, Escape and close() all end in done() through three virtual slots, so a
 * subclass can override a slot to change what that exit does. Showing the dialog fixes its height
 * and position first, and KLiteShadowBorder cuts its corners and draws its shadow.
 */
#include "tsulite/lite/klitecontentdlg.h"

#include "tsulite/lite/kdrawhelper.h"
#include "tsulite/lite/kliteshadowborder.h"
#include "tsulite/lite/klitestyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int kDefaultWidth = 400;
constexpr int kMargin = 24;
constexpr int kCornerRadius = 6;
constexpr int kShadowWidth = 18;

QLabel *createTextLabel(QWidget *parent, const QString &themeClass, Qt::TextFormat format)
{
    auto *label = new QLabel(parent);
    label->setObjectName(themeClass);
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->hide();
    return label;
}

template<class Widget>
void showWithText(Widget *widget, const QString &text)
{
    widget->setText(text);
    widget->setHidden(text.isEmpty());
}

} // namespace

KLiteContentDlg::KLiteContentDlg(QWidget *parent, IconType iconType)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_title(createTextLabel(this, "KLiteDialogTitle", Qt::PlainText))
    , m_mainTitle(createTextLabel(this, "KLiteDialogMainTitle", Qt::PlainText))
    , m_contentText(createTextLabel(this, "KLiteDialogContent", Qt::RichText))
    , m_body(new QVBoxLayout)
    , m_leftButton(new QPushButton(this))
    , m_rightButton(new QPushButton(this))
{
    setFixedWidth(KLiteStyle::dpiScaled(kDefaultWidth));
    // KLiteShadowBorder scales the width itself but takes the radius in real pixels, so only the
    // radius is scaled here.
    auto *shadow = new KLiteShadowBorder(this, this, true, kShadowWidth);
    shadow->setRadius(KLiteStyle::dpiScaled(kCornerRadius));

    m_body->setSpacing(KLiteStyle::dpiScaled(16));
    m_body->addWidget(m_mainTitle);
    m_body->addWidget(m_contentText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins(kMargin, 18, kMargin, kMargin) * KLiteStyle::dpi());
    layout->setSpacing(KLiteStyle::dpiScaled(12));
    layout->addLayout(createTitleBar(iconType));
    layout->addLayout(m_body);
    layout->addSpacing(KLiteStyle::dpiScaled(12));
    layout->addLayout(createButtonRow());
}

QLayout *KLiteContentDlg::createTitleBar(IconType iconType)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(KLiteStyle::dpiScaled(8));
    if (iconType == WarningIcon) {
        auto *icon = new QLabel(this);
        icon->setPixmap(
            KDrawHelper::loadIcon("status_warning").pixmap(KLiteStyle::dpiScaledSize(20, 20)));
        row->addWidget(icon);
    }
    row->addWidget(m_title, 1);

    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName("KLiteDialogClose");
    closeButton->setAccessibleName(tr("Close"));
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setIcon(KDrawHelper::loadIcon("dialog_close"));
    closeButton->setIconSize(KLiteStyle::dpiScaledSize(16, 16));
    closeButton->setFixedSize(KLiteStyle::dpiScaledSize(28, 28));
    connect(closeButton, &QToolButton::clicked, this, &KLiteContentDlg::onCloseButtonClicked);
    row->addWidget(closeButton, 0, Qt::AlignRight);
    return row;
}

QLayout *KLiteContentDlg::createButtonRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(KLiteStyle::dpiScaled(8));
    row->addStretch();
    for (QPushButton *button : {m_leftButton, m_rightButton}) {
        button->setFixedHeight(KLiteStyle::dpiScaled(32));
        button->hide();
        row->addWidget(button);
    }
    // Enter presses the left button unless another push button has the focus.
    m_leftButton->setDefault(true);
    connect(m_leftButton, &QPushButton::clicked, this, &KLiteContentDlg::onLeftButtonClicked);
    connect(m_rightButton, &QPushButton::clicked, this, &KLiteContentDlg::onRightButtonClicked);
    return row;
}

void KLiteContentDlg::setTitle(const QString &title)
{
    // A frameless window does not show this title, but KLiteStandInDlg::dismiss finds its dialogs
    // by it.
    setWindowTitle(title);
    showWithText(m_title, title);
}

void KLiteContentDlg::setMainTitleText(const QString &text)
{
    showWithText(m_mainTitle, text);
}

void KLiteContentDlg::setContentText(const QString &richText)
{
    showWithText(m_contentText, richText);
}

void KLiteContentDlg::setCustomContentWidget(QWidget *widget)
{
    m_body->addWidget(widget);
}

void KLiteContentDlg::setLeftButtonText(const QString &text)
{
    showWithText(m_leftButton, text);
}

void KLiteContentDlg::setRightButtonText(const QString &text)
{
    showWithText(m_rightButton, text);
}

void KLiteContentDlg::onLeftButtonClicked()
{
    // LeftButton is 1 and equals QDialog::Accepted, so done() also emits accepted().
    done(LeftButton);
}

void KLiteContentDlg::onRightButtonClicked()
{
    // RightButton is 0 and equals QDialog::Rejected, so rejected() is emitted.
    done(RightButton);
}

void KLiteContentDlg::onCloseButtonClicked()
{
    // CloseButton is 2, neither Accepted nor Rejected, so only finished() tells of it.
    done(CloseButton);
}

// QDialog calls this for Escape and for a close event. Its own reject() would answer 0, which here
// means the right button.
void KLiteContentDlg::reject()
{
    onCloseButtonClicked();
}

/// Settles the geometry before the native window exists. On X11, a frameless window that is moved
/// just before it is mapped can be left with a wrong idea of where it is.
void KLiteContentDlg::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // The style sheet's fonts and paddings must be in force before anything is measured.
        ensurePolished();
        layout()->activate();
        const bool wraps = layout()->hasHeightForWidth();
        // A wrapped label's height depends on its width, and sizeHint() would not measure at the
        // fixed width. The width must therefore be set before the dialog is shown.
        setFixedHeight(wraps ? layout()->totalHeightForWidth(width()) : sizeHint().height());
        adjustPosition(parentWidget());
    }
    QDialog::setVisible(visible);
}

void KLiteContentDlg::paintEvent(QPaintEvent * /*event*/)
{
    const int radius = KLiteStyle::dpiScaled(kCornerRadius);
    QPainter painter(this);
    // Stays visible as a line one pixel wide around the panel drawn on top. The shadow border's
    // mask cuts off the corners.
    painter.fillRect(rect(), palette().mid());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().base());
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), radius, radius);
}

void KLiteContentDlg::mousePressEvent(QMouseEvent *event)
{
    // Only a press above the body starts a drag. The `Qt::` matters: a bare LeftButton would be
    // the Result.
    if (event->button() == Qt::LeftButton && event->y() < m_body->geometry().top())
        m_grabPoint = event->globalPos() - pos();
}

void KLiteContentDlg::mouseMoveEvent(QMouseEvent *event)
{
    // The grab point is the cursor's offset from the window's corner: with the window at (100,
    // 100), a press at (150, 110) stores (50, 10), and a cursor at (170, 130) moves the window to
    // (120, 120).
    if (m_grabPoint)
        move(event->globalPos() - *m_grabPoint);
}

void KLiteContentDlg::mouseReleaseEvent(QMouseEvent * /*event*/)
{
    m_grabPoint.reset();
}
