#include "mindtoppt/kmindwaitingwidget.h"

#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/lite/klitestyle.h>

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace {

bool isDarkSkinHint()
{
    return KDrawHelper::getHintFromTheme("FabelBaseConfig", "is-dark-skin", 0) != 0;
}

QColor commonThemeColor(const QString &name, const QColor &fallback)
{
    return KDrawHelper::getColorFromTheme("CommonThemePalette", name, fallback, true);
}

void setColor(QWidget &widget, QPalette::ColorRole role, const QString &themeColor)
{
    QPalette colors = widget.palette();
    colors.setColor(role, commonThemeColor(themeColor, {}));
    widget.setPalette(colors);
}

} // namespace

KMindWaitingWidget::KMindWaitingWidget(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QMovie(
          QString(":/gif/%1.gif").arg(isDarkSkinHint() ? "ai-loading-dark" : "ai-loading"), "gif",
          this))
{
    setColor(*this, QPalette::Window, "kd-color-background-top");
    setAutoFillBackground(true);
    resize(parent->size());

    auto *picture = new QLabel(this);
    picture->setFixedSize(KLiteStyle::dpiScaledSize(48, 48));
    m_animation->setScaledSize(picture->size());
    picture->setMovie(m_animation);

    auto *text = new QLabel(tr("loading..."), this);
    text->setFixedHeight(KLiteStyle::dpiScaled(22));
    QFont font("Microsoft YaHei");
    font.setPixelSize(KLiteStyle::dpiScaled(14));
    text->setFont(font);
    setColor(*text, QPalette::WindowText, "kd-color-text-secondary");

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(picture, 0, Qt::AlignCenter);
    layout->addSpacing(KLiteStyle::dpiScaled(8));
    layout->addWidget(text, 0, Qt::AlignCenter);
    layout->addStretch();
}

void KMindWaitingWidget::showEvent(QShowEvent * /*event*/)
{
    if (m_animation->state() != QMovie::Running)
        m_animation->start();
}

void KMindWaitingWidget::hideEvent(QHideEvent * /*event*/)
{
    if (m_animation->state() == QMovie::Running) {
        m_animation->stop();
        m_animation->jumpToFrame(0);
    }
}
