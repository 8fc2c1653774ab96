/*
 * Declares the tab object of a diagram page, which depends on a page and a browser it does not
 * own. Both are held through QPointer, so methods test them before use. Slots take in file data,
 * menu data and the browser as they become available, in no fixed order, and the menu and closing
 * code work with what has come so far.
 */
#pragma once

#include "core/pages/kvireosketcherypage.h"

#include <vireohost/tabs/kvireosubpage.h>

class IVireoBrowserMenuItemMgr;

/// The tab of a diagram page: its icon, its context menu and what happens when it closes.
class KVireoSketcherySubPage : public KVireoSubPage
{
    Q_OBJECT

public:
    KVireoSketcherySubPage(KVireoSubPages *parent, KVireoSketcheryPage::FileType fileType,
                           QPointer<KVireoSketcheryPage> page);

    bool close() override;
    bool getWorkAreaRecoverItem(KVireoOpenRecord &item) const override;
    void notifySourceAppOnClose(QCloseEvent *event) override;
    KVireoTabDelegate *createTabDelegate(KVireoTab *tab) override;
    void doAttachContextMenuActions(QMenu *menu) override;

public slots:
    QString getSketcheryFileName() const { return m_fileName; }
    void onRefreshAction();
    void onBrowserCreateSucceeded(KVireoBrowserWidgetBase *browser);
    void onActionCopyLink();
    void onActionDocTransfer();
    void onWebFileReady(const QMap<QString, QString> &info);
    void onMenuItemDataReady(const QJsonObject &data);
    void onFileTypeChanged(KVireoSketcheryPage::FileType type);
    QString getSketcheryFileSrc() const { return m_filePath; }
    void updateSketcheryFileInfo();
    void onUpdateSketcherySrc(const QString &fileId, const QString &path);
    void onUpdateSketcheryName(const QString &fileId, const QString &name);

private:
    // Also false once the page is gone, so late answers from the drive are dropped.
    bool shows(const QString &fileId) const;
    QIcon fileTypeIcon() const;
    void activateIfNeeded(const QJsonObject &itemData);
    void runMenuItem(const QString &id);
    void sendToDevice();

    KVireoSketcheryPage::FileType m_fileType;
    // Null until createTabDelegate() has run, and again after the delegate is destroyed.
    QPointer<KVireoTabDelegate> m_tabDelegate;
    QPointer<KVireoSketcheryPage> m_page;
    QString m_filePath;
    QString m_fileName;
    // Set by an accepted close, after which notifySourceAppOnClose() returns at once.
    bool m_notified = false;
    QPointer<KVireoBrowserWidgetBase> m_browser;
    IVireoBrowserMenuItemMgr *m_menuItems =
        nullptr; ///< Goes with this tab, and its handlers with it.
    // Non-null while the save dialog exists, which makes a second close() return false.
    QPointer<QObject> m_saveDialog;
};
