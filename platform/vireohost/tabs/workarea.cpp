#include "vireohost/tabs/workarea.h"

#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireomainwindow.h"

#include <QSettings>
#include <QUuid>

namespace workarea {
namespace {

constexpr char kGroup[] = "workArea";

void store(const QList<Item> &all)
{
    QSettings settings;
    settings.remove(kGroup);
    settings.beginWriteArray(kGroup);
    for (int i = 0; i < all.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue("type", int(all[i].type));
        settings.setValue("id", all[i].record.itemId);
        settings.setValue("title", all[i].record.title);
        settings.setValue("params", all[i].record.params);
    }
    settings.endArray();
}

/// A document is known by its parameters as well, since it can be opened in other ways.
int indexOf(const KVireoSubPage &subPage, const QList<Item> &all)
{
    KVireoOpenRecord record;
    if (all.isEmpty() || !subPage.getWorkAreaRecoverItem(record))
        return -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].record.itemId == record.itemId
            || (!record.params.isEmpty() && all[i].record.params == record.params))
            return i;
    }
    return -1;
}

} // namespace

QList<Item> items()
{
    QList<Item> all;
    QSettings settings;
    const int count = settings.beginReadArray(kGroup);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        all << Item{KVireoPluginWidget::WidgetType(settings.value("type").toInt()),
                    {settings.value("id").toString(), settings.value("title").toString(),
                     settings.value("params").toMap()}};
    }
    return all;
}

bool contains(const KVireoSubPage &subPage)
{
    return indexOf(subPage, items()) >= 0;
}

void add(KVireoSubPage &subPage)
{
    if (contains(subPage))
        return;
    subPage.setWorkAreaItemId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    Item item{subPage.page()->widgetType(), {}};
    if (subPage.getWorkAreaRecoverItem(item.record))
        store(items() << item);
}

void remove(KVireoSubPage &subPage)
{
    QList<Item> all = items();
    if (const int index = indexOf(subPage, all); index >= 0) {
        all.removeAt(index);
        store(all);
    }
}

void updateTitle(const KVireoSubPage &subPage)
{
    QList<Item> all = items();
    if (const int index = indexOf(subPage, all); index >= 0) {
        all[index].record.title = subPage.windowTitle();
        store(all);
    }
}

bool open(const Item &item, KVireoMainWindow &window)
{
    KVireoPage *page = window.centralArea()->addPage(item.type, {}, {});
    if (!page)
        return false;
    if (page->openDocumentRecords({item.record}, KVireoPage::NoProxy, nullptr))
        return true;
    page->doClose();
    return false;
}

} // namespace workarea
