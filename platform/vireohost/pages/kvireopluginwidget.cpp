#include "vireohost/pages/kvireopluginwidget.h"

#include <QMetaEnum>

KVireoPluginWidget::WidgetType KVireoPluginWidget::convertWidgetType(const QString &pageName)
{
    const QMetaEnum types = QMetaEnum::fromType<WidgetType>();
    for (int i = 0; i < types.keyCount(); ++i) {
        const auto type = WidgetType(types.value(i));
        if (pageName == pageNameOf(type))
            return type;
    }
    return Invalid;
}

QString KVireoPluginWidget::pageNameOf(WidgetType type)
{
    switch (type) {
    case SketcheryFlow:
        return "pageSketchery_Flow";
    case SketcheryMind:
        return "pageSketchery_Mind";
    default:
        return QString("page") + QMetaEnum::fromType<WidgetType>().valueToKey(type);
    }
}
