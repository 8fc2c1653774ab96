#include "vireohost/pages/kvireopluginwidgetfactory.h"

#include "vireohost/services/shellrequests.h"

namespace {

using Item = KVireoPluginWidgetFactoryItemBase;

QList<Item *> &registeredItems()
{
    static QList<Item *> items;
    return items;
}

void noteChange(const QString &call, const Item &item)
{
    const bool isNamed = item.type() == KVireoPluginWidget::Invalid;
    noteShellRequest(call, {{"type", isNamed ? QVariant(item.strType()) : int(item.type())}});
}

} // namespace

KVireoPluginWidgetFactoryItemBase::KVireoPluginWidgetFactoryItemBase(
    KVireoPluginWidget::WidgetType type, QString strType)
    : m_type(type)
    , m_strType(std::move(strType))
{
}

KVireoPluginWidgetFactoryItemBase::~KVireoPluginWidgetFactoryItemBase()
{
    registeredItems().removeAll(this);
}

KVireoPluginWidget::WidgetType KVireoPluginWidgetFactoryItemBase::type() const
{
    return m_type;
}

QString KVireoPluginWidgetFactoryItemBase::strType() const
{
    return m_strType;
}

KVireoPluginWidgetFactoryEvents *KVireoPluginWidgetFactory::events()
{
    static KVireoPluginWidgetFactoryEvents events;
    return &events;
}

void KVireoPluginWidgetFactory::registerPagePlugin(KVireoPluginWidgetFactoryItemBase *item)
{
    registeredItems().prepend(item); // The latest item for a type is the one that is found.
    noteChange("registerPagePlugin", *item);
    emit events()->pagePluginRegistered(item);
}

void KVireoPluginWidgetFactory::unregisterPagePlugin(KVireoPluginWidgetFactoryItemBase *item)
{
    if (registeredItems().removeAll(item) > 0) {
        noteChange("unregisterPagePlugin", *item);
        emit events()->pagePluginUnregistered(item);
    }
}

void KVireoPluginWidgetFactory::unregisterStrPagePlugin(KVireoPluginWidgetFactoryItemBase *item)
{
    unregisterPagePlugin(item);
}

KVireoPluginWidgetFactoryItemBase *
KVireoPluginWidgetFactory::item(KVireoPluginWidget::WidgetType type)
{
    for (Item *candidate : qAsConst(registeredItems())) {
        if (candidate->type() == type && type != KVireoPluginWidget::Invalid)
            return candidate;
    }
    return nullptr;
}
