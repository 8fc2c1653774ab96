/*
 * Shows a short message over an anchor widget without taking the focus. show() places the toast
 * and fades it in; when that fade ends, onFaded starts the stay timer if the toast hides by
 * itself, the timer fades it out, and the end of that second fade closes it. An event filter on
 * the anchor and its window can move or close the toast along with them.
 */
#include "tsulite/lite/klitetoastwidget.h"

#include "tsulite/lite/kdrawhelper.h"
#include "tsulite/lite/kliteshadowborder.h"
#include "tsulite/lite/klitestyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kIconSize = 16;
constexpr int kMaxTextWidth = 380;
constexpr int kMaxTextLength = 400;
constexpr int kAnchorMargin = 18;

} // namespace

KLiteToastWidget::KLiteToastWidget(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_fade(new QPropertyAnimation(this, "windowOpacity", this))
    , m_stayTimer(new QTimer(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    (new KLiteShadowBorder(this, this, false, 6))->setRadius(KLiteStyle::dpiScaled(4));
    m_icon->hide();
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(QMargins(12, 8, 12, 8) * KLiteStyle::dpi());
    layout->setSpacing(KLiteStyle::dpiScaled(8));
    layout->addWidget(m_icon);
    layout->addWidget(m_text);

    m_stayTimer->setSingleShot(true);
    m_stayTimer->callOnTimeout(this, [this] { fadeTo(0, m_showOffDuration); });
    connect(m_fade, &QPropertyAnimation::finished, this, &KLiteToastWidget::onFaded);
}

void KLiteToastWidget::setMessageType(MessageType type)
{
    setProperty("error", type == ErrorMessage); // For the skin's style sheet.
    // A style sheet rule that tests a property is not applied again when the property changes, so
    // the style must polish the widget anew.
    style()->polish(this);
}

void KLiteToastWidget::setIconType(IconType type)
{
    const QIcon icon = KDrawHelper::loadIcon(type == ErrorIcon ? "status_error" : "status_info");
    m_icon->setPixmap(icon.pixmap(KLiteStyle::dpiScaledSize(kIconSize, kIconSize)));
    m_icon->setVisible(type != NoIcon);
}

void KLiteToastWidget::setText(const QString &text)
{
    m_text->setText(text.size() > kMaxTextLength ? text.left(kMaxTextLength) + "…" : text);
    fitText();
}

QString KLiteToastWidget::text() const
{
    return m_text->text();
}

/// Left to itself, a label that may wrap would wrap even a short text.
void KLiteToastWidget::fitText()
{
    const int unwrapped = m_text->fontMetrics().size(0, m_text->text()).width() + 2;
    const int width = qMin(unwrapped, KLiteStyle::dpiScaled(kMaxTextWidth));
    // The last fixed size also set a minimum width, which heightForWidth() respects. Left in
    // place, it would give a narrower text the height of a wider label.
    m_text->setMinimumSize(0, 0);
    m_text->setFixedSize(width, m_text->heightForWidth(width));
    adjustSize();
}

void KLiteToastWidget::show(QWidget *anchor, Qt::Alignment alignment)
{
    if (!anchor)
        return;
    m_anchor = anchor;
    m_alignment = alignment;
    anchor->installEventFilter(this);
    // A child gets no Move event when its window moves on the screen, so the window is watched
    // too.
    anchor->window()->installEventFilter(this);

    adjustSize();
    place();
    winId(); // Creates the window, which must know what to stay above before it is shown.
    windowHandle()->setTransientParent(anchor->window()->windowHandle());
    setWindowOpacity(0);
    QFrame::show();
    fadeTo(1, m_showUpDuration);
}

void KLiteToastWidget::place()
{
    Qt::Alignment alignment = m_alignment;
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignHCenter;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    const int margin = KLiteStyle::dpiScaled(kAnchorMargin);
    const QRect area = m_anchor->rect().adjusted(margin, margin, -margin, -margin);
    // An anchor of 800 by 600, a toast of 200 by 40 and AlignBottom alone put it at (300, 542) at
    // factor 1: centred, and 18 above the lower edge.
    const QRect target = QStyle::alignedRect(layoutDirection(), alignment, size(), area);
    move(m_anchor->mapToGlobal(target.topLeft()));
}

bool KLiteToastWidget::eventFilter(QObject *watched, QEvent *event)
{
    // An earlier anchor may still send its events here; they are passed over.
    if (isVisible() && m_anchor && (watched == m_anchor || watched == m_anchor->window())) {
        if (m_autoVisible && event->type() == QEvent::Hide)
            close();
        else if (m_flowAnchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            place();
    }
    return QFrame::eventFilter(watched, event);
}

void KLiteToastWidget::fadeTo(double opacity, int duration)
{
    // A pending stay must not cut into the new fade.
    m_stayTimer->stop();
    // A fade stopped midway emits no finished(), so onFaded runs only for fades that reach their
    // end.
    m_fade->stop();
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(opacity);
    m_fade->setDuration(duration);
    m_fade->start();
}

void KLiteToastWidget::onFaded()
{
    // Both fades end here, and the end value tells them apart.
    if (m_fade->endValue().toDouble() == 0)
        close();
    else if (m_autoHide)
        m_stayTimer->start(m_stayDuration);
}
