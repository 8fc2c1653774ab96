/*
 * Builds a tab's menu entries and copies links to its documents. A tab has one item manager,
 * created as its child on the first request, which holds the shell's own item and the page's items
 * side by side. addItemsToMenu() turns both sets into actions that call the handler stored with
 * them. Copying a link also notes the request and shows a notice.
 */
#include "vireohost/browser/kvireobrowsermenumgr.h"

#include "vireohost/services/shellrequests.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/window/kvireoaddress.h"
#include "vireohost/window/kvireomainwindow.h"
#include "vireohost/window/shelllook.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace {

class MenuItemMgr : public QObject, public IVireoBrowserMenuItemMgr
{
public:
    // The tab is the parent and deletes this object along with itself, so `m_tab` stays valid.
    explicit MenuItemMgr(KVireoSubPage *tab)
        : QObject(tab)
        , m_tab(tab)
    {
    }

    void setWebFileData(const QMap<QString, QString> &data) override { m_webFileData = data; }
    QMap<QString, QString> webFileData() const override { return m_webFileData; }

    void setItemData(const QJsonObject &data, Handler handler) override
    {
        // Replaces the page's earlier items and their handler together; the shell's item is
        // untouched.
        m_pageItems = {data, std::move(handler)};
    }

    void registerItem(ItemKind /*kind*/, bool isVisible, bool isNeedActive,
                      Handler handler) override
    {
        // The same item is made for each kind. `isNeedActive` is not evaluated here, but reaches
        // the handler with the item.
        const QJsonObject refresh{{"text", QApplication::translate("KVireoTabMenu", "Refresh")},
                                  {"isVisible", isVisible},
                                  {"isNeedActive", isNeedActive}};
        m_shellItems = {{{"refreshAction", refresh}}, std::move(handler)};
    }

    void addItemsToMenu(QMenu *menu, const QString & /*ownerName*/) override
    {
        addItems(menu, m_shellItems);
        addItems(menu, m_pageItems);
    }

private:
    struct Items
    {
        QJsonObject data;
        Handler handler;
    };

    void addItems(QMenu *menu, const Items &items)
    {
        // QJsonObject sorts its keys, so the entries appear in the order of their ids, however the
        // page listed them: `b`, `a` becomes `a`, `b`.
        for (const QString &id : items.data.keys()) {
            const QJsonObject item = items.data[id].toObject();
            const QString text = asMenuText(item["text"].toString());
            // An item is visible unless it says otherwise: one with just the text "Open" is shown,
            // and with `isVisible` false it is not. Without a handler an action could do nothing,
            // so the item is left out.
            if (text.isEmpty() || !item["isVisible"].toBool(true) || !items.handler)
                continue;
            // The action gets copies, because the items may be replaced while the menu still
            // exists.
            const auto run = [tab = m_tab, handler = items.handler, id, item] {
                handler(tab, id, item);
            };
            // With `this` as the context, the action does nothing once the tab and its manager are
            // gone.
            menu->addAction(text, this, run)->setObjectName(id);
        }
    }

    KVireoSubPage *m_tab;
    QMap<QString, QString> m_webFileData;
    Items m_shellItems;
    Items m_pageItems;
};

} // namespace

KVireoBrowserMenuMgrIns *KVireoBrowserMenuMgrIns::instantce()
{
    static KVireoBrowserMenuMgrIns manager;
    return &manager;
}

IVireoBrowserMenuItemMgr *KVireoBrowserMenuMgrIns::menuItemMgr(KVireoSubPage *tab)
{
    if (!tab)
        return nullptr;
    // MenuItemMgr has no Q_OBJECT, so qobject_cast cannot tell it from the tab's other children.
    for (QObject *child : tab->children()) {
        if (auto *existing = dynamic_cast<MenuItemMgr *>(child))
            return existing;
    }
    return new MenuItemMgr(tab);
}

KVireoCopyLinkMgrIns *KVireoCopyLinkMgrIns::instance()
{
    static KVireoCopyLinkMgrIns manager;
    return &manager;
}

void KVireoCopyLinkMgrIns::copyLink(KVireoSubPage *tab, qint64 fileId, const QString &groupId,
                                    const QString &source)
{
    if (!tab || !tab->page())
        return;
    const QString link =
        KVireoAddress{tab->page()->widgetType(), QString::number(fileId), groupId}.toString();
    QApplication::clipboard()->setText(link);
    noteShellRequest(
        "copyLink", {{"fileId", fileId}, {"groupId", groupId}, {"source", source}, {"link", link}});
    // A tab outside a main window still has its link copied, just without the notice.
    if (KVireoMainWindow *window = tab->mainWindow())
        window->showNotice(QApplication::translate("KVireoTabMenu", "The link has been copied."));
}
