#pragma once

#include "core/pages/kvireopluginwidgetfactoryitem.h"
#include "core/pages/kvireosketcherypagevariants.h"
#include "core/pages/kvireosketcherywidget.h"
#include "resources/embeddedresource.h"

/// Installs the translation, the icons and the theme packages.
void initModule();
/// The icon search path and the theme packages stay with the skin.
void uninitModule();

/// The add-on's presence in the shell. The members are the steps of its start-up, in order, and so
/// of its teardown, in reverse. The drive client, which the first step creates, is destroyed after
/// this object; singletons that come into being later, before it.
class AddOn
{
    struct Setup
    {
        Setup();
        ~Setup();
        Q_DISABLE_COPY_MOVE(Setup)
    };

    template<class Widget>
    using Item = KVireoPluginWidgetFactoryItem<Widget>;

    Setup m_setup;
    Item<KVireoSketcheryPage> m_page{KVireoPluginWidget::Sketchery};
    Item<KVireoSketcheryPage_Flow> m_flowPage{KVireoPluginWidget::SketcheryFlow};
    Item<KVireoSketcheryPage_Mind> m_mindPage{KVireoPluginWidget::SketcheryMind};
    Item<KVireoSketcheryWidget_Flow> m_flowView{KVireoPluginWidget::SketcheryFlowWidget};
    Item<KVireoSketcheryWidget_Mind> m_mindView{KVireoPluginWidget::SketcheryMindWidget};
    EmbeddedResource m_whitelist;
};
