#include "vireohost/window/kvireoaddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

bool isDiagramPage(KVireoPluginWidget::WidgetType type)
{
    return type == KVireoPluginWidget::SketcheryFlow || type == KVireoPluginWidget::SketcheryMind
           || type == KVireoPluginWidget::Sketchery;
}

/// A page joins the ids with "&" and splits them again, so an id must not hold one.
bool isUsableId(const QString &id)
{
    return std::ranges::none_of(
        id, [](QChar c) { return c == '&' || c.category() == QChar::Other_Control; });
}

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

std::optional<KVireoAddress> KVireoAddress::parse(const QString &text)
{
    // A page opened without a group makes a shortcut without one, and looks its group up.
    static const QRegularExpression form(
        R"(\Aplugin://(\w+)\?((?:[^&%]|%[[:xdigit:]]{2})++)&((?:(?2))?)\z)");
    const QRegularExpressionMatch match = form.match(text);
    const KVireoAddress address{KVireoPluginWidget::convertWidgetType(match.captured(1)),
                                decoded(match.captured(2)), decoded(match.captured(3))};
    if (!isDiagramPage(address.type) || !isUsableId(address.fileId) || !isUsableId(address.groupId))
        return std::nullopt;
    return address;
}

QString KVireoAddress::toString() const
{
    return "plugin://" + KVireoPluginWidget::pageNameOf(type) + '?'
           + QUrl::toPercentEncoding(fileId) + '&' + QUrl::toPercentEncoding(groupId);
}
