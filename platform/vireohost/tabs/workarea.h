#pragma once

#include "vireohost/pages/kvireopage.h"

/// The tabs that the user keeps in the profile, to open them again at any time.
namespace workarea {

struct Item
{
    KVireoPluginWidget::WidgetType type = KVireoPluginWidget::Invalid;
    KVireoOpenRecord record;
};

QList<Item> items();
bool contains(const KVireoSubPage &subPage);
void add(KVireoSubPage &subPage);
void remove(KVireoSubPage &subPage);
/// Keeps the item's title in step with its tab's, if the tab has an item.
void updateTitle(const KVireoSubPage &subPage);

/// False when nobody provides the item's page.
bool open(const Item &item, KVireoMainWindow &window);

} // namespace workarea
