/*
 * Follows a host window by filtering the events of three widgets: the host, the window below it,
 * and the shadow, a plain child of the window below that is painted from here. The shadow is made
 * once the host is shown, moved along with either window, and deleted when the host hides.
 */
#include "tsulite/lite/kliteshadowborder.h"

#include "tsulite/lite/klitestyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

KLiteShadowBorder::KLiteShadowBorder(QObject *parent, QWidget *host, bool strong, int width,
                                     const QString &name)
    : QObject(parent)
    , m_host(host)
    , m_strong(strong)
    , m_width(KLiteStyle::dpiScaled(width))
{
    setObjectName(name);
    host->installEventFilter(this);
}

KLiteShadowBorder::~KLiteShadowBorder()
{
    // The shadow is a child of the window below, which may have deleted it already; the QPointer
    // is null then.
    delete m_shadow;
}

void KLiteShadowBorder::setRadius(int radius)
{
    m_radius = radius;
    if (m_host && m_host->isVisible())
        roundCorners();
}

bool KLiteShadowBorder::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_shadow) {
        if (type == QEvent::Paint)
            paintShadow();
    } else if (watched == m_host && type == QEvent::Hide) {
        delete m_shadow;
    } else if (m_host && (type == QEvent::Show || type == QEvent::Resize || type == QEvent::Move)) {
        // A move changes neither size nor outline, so the mask can stay.
        if (watched == m_host && type != QEvent::Move)
            roundCorners();
        followHost();
    }
    return false;
}

void KLiteShadowBorder::roundCorners()
{
    QPainterPath outline;
    outline.addRoundedRect(m_host->rect(), m_radius, m_radius);
    m_host->setMask(outline.toFillPolygon().toPolygon());
}

void KLiteShadowBorder::followHost()
{
    if (!m_host->isVisible() || !m_host->parentWidget())
        return;
    // While a window manager takes a new window over, it can be reported at the screen's origin.
    if (m_shadow && m_host->geometry().topLeft().isNull())
        return;
    QWidget *below = m_host->parentWidget()->window();
    if (!m_shadow) {
        m_shadow = new QWidget(below);
        m_shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_shadow->installEventFilter(this);
        below->installEventFilter(this);
    }
    // As a window, the host has screen coordinates. With the window below at (100, 100), a host of
    // 400 by 200 at (300, 250) and a width of 18, `covered` starts at (200, 150) and the shadow at
    // (182, 132), 436 by 236.
    const QRect covered(below->mapFromGlobal(m_host->geometry().topLeft()), m_host->size());
    m_shadow->setGeometry(covered.adjusted(-m_width, -m_width, m_width, m_width));
    m_shadow->show();
    m_shadow->raise();
}

/// Layer upon faint layer, each smaller and a little darker than the one before.
void KLiteShadowBorder::paintShadow()
{
    const double darkestLayer = (m_strong ? 0.28 : 0.2) / m_width;
    QPainter painter(m_shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int inset = 0; inset < m_width; ++inset) {
        // Keeps the layers' corners concentric with the host's: radius 6 and width 18 give 24 for
        // the outermost and 7 for the innermost.
        const int radius = m_radius + m_width - inset;
        painter.setBrush(QColor::fromRgbF(0, 0, 0, darkestLayer * (inset + 1) / m_width));
        painter.drawRoundedRect(m_shadow->rect().adjusted(inset, inset, -inset, -inset), radius,
                                radius);
    }
}
