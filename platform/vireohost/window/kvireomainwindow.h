#pragma once

#include "vireohost/pages/kvireopage.h"

#include <QMainWindow>

class KVireoCentralArea;
class KVireoTabBar;

struct KVireoStartup
{
    enum OpenMode { NormalOpen = 0 };
};

/// The shell's tabbed window. It is deleted when it closes.
class KVireoMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum HeaderbarType { TabbedHeaderbar = 0, StandAloneHeaderbar = 1 };

    /// A tabbed window starts with the new-documents page.
    explicit KVireoMainWindow(HeaderbarType type = TabbedHeaderbar);
    ~KVireoMainWindow() override;

    KVireoCentralArea *centralArea() const;
    KVireoTabBar *tabBar() const;
    HeaderbarType headerbarType() const;
    void showToFront(bool restore, bool activate, bool flash);
    /// A short message that goes by itself.
    void showNotice(const QString &text);

    /// Opens a `KVireoAddress`. False for any other text, and when nobody provides its page.
    bool openAddress(const QString &address);

    // Both are noted in "logs/shell.jsonl" as "notifyOpenFiles", with the "files".
    void notifyOpenFiles(const QStringList &files, KVireoPluginWidget::WidgetType type,
                         KVireoPage::ProxyStrategy strategy, const QVariantMap &params,
                         bool activate);
    void notifyOpenFiles(const QStringList &files, KVireoPage::ProxyStrategy strategy,
                         KVireoSubPage *subPage, const QVariantMap &params, bool activate,
                         KVireoStartup::OpenMode mode);

protected:
    void changeEvent(QEvent *event) override;
    /// Closes the tabs one by one, and stays when one of them does.
    void closeEvent(QCloseEvent *event) override;

private:
    void openFile(const QString &path, KVireoPluginWidget::WidgetType type, bool activate);
    void updateTitle();
    void closeIfEmpty();

    HeaderbarType m_headerbarType;
    KVireoTabBar *m_tabBar;
    KVireoCentralArea *m_centralArea;
};
