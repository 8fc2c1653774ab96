#pragma once

#include "vireohost/pages/kvireopluginwidget.h"

#include <map>
#include <memory>

class KVireoServicesClient;

/// The shell's connections to the document applications. Those are products of their own: until one
/// is attached, its commands are noted in "logs/shell.jsonl" as "applyFabelResource".
class KVireoProcessHost : public QObject
{
    Q_OBJECT

public:
    explicit KVireoProcessHost(QObject *parent);
    ~KVireoProcessHost() override;

    /// Null for a type that is no document application's.
    KVireoServicesClient *cobClient(KVireoPluginWidget::WidgetType type) const;
    /// Replies that are still due to the former client are dropped.
    void attach(KVireoPluginWidget::WidgetType type, std::unique_ptr<KVireoServicesClient> client);

private:
    std::map<KVireoPluginWidget::WidgetType, std::unique_ptr<KVireoServicesClient>> m_clients;
};
