#include "vireohost/window/shelllook.h"

#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/lite/klitestyle.h>
#include <tsulite/lite/kskin.h>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace {

QColor themeColor(const QString &name, QPalette::ColorRole fallback)
{
    return KDrawHelper::getColorFromTheme("CommonThemePalette", "kd-color-" + name,
                                          QApplication::palette().color(fallback));
}

QColor secondaryTextColor()
{
    return themeColor("text-secondary", QPalette::WindowText);
}

QString iconPath(const QString &name)
{
    return ":/vireo/icons/" + name + ".svg";
}

class TintedIconEngine : public QIconEngine
{
public:
    explicit TintedIconEngine(QString path)
        : m_path(std::move(path))
    {
    }

    QIconEngine *clone() const override { return new TintedIconEngine(m_path); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize size = rect.size() * painter->device()->devicePixelRatioF();
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        QSvgRenderer(m_path).render(&painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), secondaryTextColor());
        return result;
    }

private:
    QString m_path;
};

QString withSkinColors(QString sheet)
{
    const std::pair<const char *, QColor> colors[] = {
        {"$frame", themeColor("background-base", QPalette::Window)},
        {"$surface", themeColor("background-top", QPalette::Base)},
        {"$hover", themeColor("hover", QPalette::Midlight)},
        {"$line", themeColor("line", QPalette::Mid)},
        {"$text", themeColor("text-primary", QPalette::WindowText)},
        {"$secondary", secondaryTextColor()},
        {"$accent", themeColor("accent", QPalette::Highlight)},
    };
    for (const auto &[name, color] : colors)
        sheet.replace(name, color.name());
    return sheet;
}

QString withScaledLengths(const QString &sheet)
{
    static const QRegularExpression length(R"(\d+(?=px))");
    QString result;
    int end = 0;
    for (auto matches = length.globalMatch(sheet); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        result += sheet.midRef(end, match.capturedStart() - end);
        result += QString::number(KLiteStyle::dpiScaled(match.capturedRef().toInt()));
        end = match.capturedEnd();
    }
    return result + sheet.mid(end);
}

} // namespace

QIcon applicationIcon()
{
    return QIcon(iconPath("vireo"));
}

QIcon shellIcon(const QString &name)
{
    return QIcon(new TintedIconEngine(iconPath(name)));
}

QIcon pageIcon(KVireoPluginWidget::WidgetType type)
{
    switch (type) {
    case KVireoPluginWidget::NewDocs:
        return applicationIcon();
    case KVireoPluginWidget::CloudDocs:
        return shellIcon("cloud");
    case KVireoPluginWidget::Browser:
        return shellIcon("globe");
    case KVireoPluginWidget::Fabel:
        return shellIcon("store");
    default:
        return shellIcon("document");
    }
}

QString asMenuText(const QString &text)
{
    return text.simplified().replace('&', "&&");
}

void setSkinnedStyleSheet(QWidget *widget, const char *sheet)
{
    const auto apply = [widget, scaled = withScaledLengths(sheet)] {
        widget->setStyleSheet(withSkinColors(scaled));
    };
    apply();
    if (const KSkin *skin = KSkin::instance())
        QObject::connect(skin, &KSkin::skinChanged, widget, apply);
}
