#pragma once

#include "vireohost/pages/kvireopage.h"

#include <QMainWindow>

class KVireoCentralArea;
class KVireoTabBar;

struct KVireoStartup
{
    enum OpenMode { NormalOpen = 0 };
};

/// The shell's tabbed window.
class KVireoMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum HeaderbarType { TabbedHeaderbar = 0, StandAloneHeaderbar = 1 };

    /// A tabbed window starts with the new-documents page.
    explicit KVireoMainWindow(HeaderbarType type = TabbedHeaderbar);

    KVireoCentralArea *centralArea() const;
    KVireoTabBar *tabBar() const;
    HeaderbarType headerbarType() const;
    void showToFront(bool restore, bool activate, bool flash);

    /// Opens "plugin://<page name>?<open parameter>". False for any other text.
    bool openAddress(const QString &address);

    // Both are noted in "logs/shell.jsonl" as "notifyOpenFiles", with the "files".
    void notifyOpenFiles(const QStringList &files, KVireoPluginWidget::WidgetType type,
                         KVireoPage::ProxyStrategy strategy, const QVariantMap &params,
                         bool activate);
    void notifyOpenFiles(const QStringList &files, KVireoPage::ProxyStrategy strategy,
                         KVireoSubPage *subPage, const QVariantMap &params, bool activate,
                         KVireoStartup::OpenMode mode);
};
