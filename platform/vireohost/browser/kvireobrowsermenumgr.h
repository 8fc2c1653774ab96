#pragma once

#include <QJsonObject>
#include <QMap>

#include <functional>

class KVireoSubPage;
class QMenu;

/// The items that a web page adds to its tab's menu. It lives as long as the tab.
class IVireoBrowserMenuItemMgr
{
public:
    enum ItemKind { RefreshItem = 3 };
    using Handler =
        std::function<void(KVireoSubPage *tab, const QString &id, const QJsonObject &data)>;

    virtual void setWebFileData(const QMap<QString, QString> &data) = 0;
    virtual QMap<QString, QString> webFileData() const = 0;
    /// {id: {"text", "isVisible", "isNeedActive"}}, in place of the earlier items.
    virtual void setItemData(const QJsonObject &data, Handler handler) = 0;
    /// Offers one of the shell's own items.
    virtual void registerItem(ItemKind kind, bool isVisible, bool isNeedActive,
                              Handler handler) = 0;
    virtual void addItemsToMenu(QMenu *menu, const QString &ownerName) = 0;

protected:
    ~IVireoBrowserMenuItemMgr() = default;
};

class KVireoBrowserMenuMgrIns
{
public:
    static KVireoBrowserMenuMgrIns *instantce();
    IVireoBrowserMenuItemMgr *menuItemMgr(KVireoSubPage *tab);
};

class KVireoCopyLinkMgrIns
{
public:
    static KVireoCopyLinkMgrIns *instance();
    /// Puts the file's address on the clipboard, and notes "copyLink" in "logs/shell.jsonl".
    void copyLink(KVireoSubPage *tab, qint64 fileId, const QString &groupId, const QString &source);
};
