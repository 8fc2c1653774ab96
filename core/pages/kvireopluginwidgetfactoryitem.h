/*
 * Registers a widget class with the shell's factory on construction and removes it on destruction;
 * in between, the shell can create widgets and ask for their methods through it. The factory is
 * handed the item's own address, so the item has to stay where it was built.
 */
#pragma once

#include <vireohost/pages/kvireopluginwidgetfactory.h>

#include <QMetaMethod>

/// Offers one of our widget classes to the shell, for as long as the item lives.
template<class Widget>
class KVireoPluginWidgetFactoryItem final : public KVireoPluginWidgetFactoryItemBase
{
public:
    explicit KVireoPluginWidgetFactoryItem(KVireoPluginWidget::WidgetType type)
        : KVireoPluginWidgetFactoryItemBase(type)
    {
        KVireoPluginWidgetFactory::registerPagePlugin(this);
    }

    KVireoPluginWidget *create(QWidget *parent) override
    {
        try {
            if constexpr (requires { Widget::createForNewDocs(parent); })
                return Widget::createForNewDocs(parent);
            else
                return new Widget(parent);
        } catch (...) {
            // No exception gets out to the shell, which sees null instead.
            return nullptr;
        }
    }

    bool hasMethod(const QString &name) const override
    {
        const QMetaObject &meta = Widget::staticMetaObject;
        // The count includes inherited methods, and names are compared without their parameters,
        // so any overload matches.
        for (int i = 0; i < meta.methodCount(); ++i) {
            if (name == QLatin1String(meta.method(i).name()))
                return true;
        }
        return false;
    }

    ~KVireoPluginWidgetFactoryItem() override
    {
        if (type() != KVireoPluginWidget::Invalid)
            KVireoPluginWidgetFactory::unregisterPagePlugin(this);
        else if (!strType().isEmpty())
            KVireoPluginWidgetFactory::unregisterStrPagePlugin(this);
    }
};
