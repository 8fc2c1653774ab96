#pragma once

#include "vireohost/pages/kvireopluginwidget.h"

/// Builds the widgets of one type. It stays its registrant's.
class KVireoPluginWidgetFactoryItemBase
{
public:
    explicit KVireoPluginWidgetFactoryItemBase(KVireoPluginWidget::WidgetType type,
                                               QString strType = {});

    /// Invalid for an item that is known by its name.
    KVireoPluginWidget::WidgetType type() const;
    QString strType() const;

    virtual KVireoPluginWidget *create(QWidget *parent) = 0;
    virtual bool hasMethod(const QString &name) const = 0;
    virtual ~KVireoPluginWidgetFactoryItemBase();

private:
    KVireoPluginWidget::WidgetType m_type;
    QString m_strType;
};

/// Tells of each change to the factory as it is made, for views that offer the types it has.
class KVireoPluginWidgetFactoryEvents : public QObject
{
    Q_OBJECT

signals:
    void pagePluginRegistered(const KVireoPluginWidgetFactoryItemBase *item);
    void pagePluginUnregistered(const KVireoPluginWidgetFactoryItemBase *item);
};

/// All that the shell knows of an add-on's pages. Each change is noted in "logs/shell.jsonl", as
/// "registerPagePlugin" or "unregisterPagePlugin" with the "type".
class KVireoPluginWidgetFactory
{
public:
    static KVireoPluginWidgetFactoryEvents *events();

    static void registerPagePlugin(KVireoPluginWidgetFactoryItemBase *item);
    static void unregisterPagePlugin(KVireoPluginWidgetFactoryItemBase *item);
    static void unregisterStrPagePlugin(KVireoPluginWidgetFactoryItemBase *item);

    /// Null when nobody has registered the type.
    static KVireoPluginWidgetFactoryItemBase *item(KVireoPluginWidget::WidgetType type);
};
