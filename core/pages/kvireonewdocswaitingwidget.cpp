/*
 * Centres an animation on a background in the colour of the skin. A change of skin recolours the
 * palette and swaps the movie, while show and hide events start and stop it, so that it runs only
 * while the widget is visible.
 */
#include "core/pages/kvireonewdocswaitingwidget.h"

#include "core/services/shellqueries.h"

#include <tsulite/lite/klitestyle.h>
#include <vireohost/kvireoapplication.h>

#include <QLabel>
#include <QMovie>

KVireoNewDocsWaitingWidget::KVireoNewDocsWaitingWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName("KVireoNewDocsWaitingWidget");
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setFixedSize(KLiteStyle::dpiScaledSize(80, 80));
    // Called by hand to give the label its first movie, which event() expects to find at the first
    // show.
    onSkinChanged();

    const KVireoApplication *app = KVireoApplication::instance();
    if (app && app->vireoSkin())
        connect(app->vireoSkin(), &KSkin::skinChanged, this,
                &KVireoNewDocsWaitingWidget::onSkinChanged);
}

void KVireoNewDocsWaitingWidget::onSkinChanged()
{
    const bool dark = isShellDarkSkin();
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(dark ? 0x2D2D2D : 0xFFFFFF));
    setPalette(colors);

    // Replacing a label's movie does not stop the old one, which would go on running unseen.
    if (m_label->movie())
        m_label->movie()->stop();
    // A reference to the member, so that the movie created below is kept there: each skin's movie
    // is made at most once and reused at the next change.
    QMovie *&animation = dark ? m_darkAnimation : m_lightAnimation;
    if (!animation) {
        animation = new QMovie(dark ? ":/kvireosketchery/gif/newdoc-loading-data-dark.gif"
                                    : ":/kvireosketchery/gif/newdoc-loading-data.gif",
                               {}, this);
        animation->setScaledSize(m_label->size());
    }
    m_label->setMovie(animation);
    if (isVisible()) // Otherwise it starts with the next show event.
        animation->start();
}

bool KVireoNewDocsWaitingWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        m_label->movie()->start();
    else if (event->type() == QEvent::Hide)
        m_label->movie()->stop();
    return QWidget::event(event);
}

void KVireoNewDocsWaitingWidget::resizeEvent(QResizeEvent * /*event*/)
{
    m_label->move(width() / 2 - m_label->width() / 2, height() / 2 - m_label->height() / 2);
}
