#include "core/services/shellqueries.h"

#include <vireohost/kvireoapplication.h>
#include <vireohost/pages/kvireoquelmpage.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

bool isShellDarkSkin()
{
    const KVireoApplication *app = KVireoApplication::instance();
    return app && app->vireoSkin() && app->vireoSkin()->isDarkSkin();
}

KVireoMainWindow *currentMainWindow()
{
    const KVireoApplication *app = KVireoApplication::instance();
    return app ? app->currentMainWindow() : nullptr;
}

QList<KVireoMainWindow *> allMainWindows()
{
    const KVireoApplication *app = KVireoApplication::instance();
    return app ? app->mainWindows() : QList<KVireoMainWindow *>();
}

KVireoCloudSvrProxy *cloudSvrProxy()
{
    const KVireoApplication *app = KVireoApplication::instance();
    return app ? app->cloudSvrProxy() : nullptr;
}

KVireoPluginWidget::WidgetType documentPageType(const QString &applicationName)
{
    if (applicationName == "scrivo")
        return KVireoPluginWidget::Scrivo;
    if (applicationName == "tabra")
        return KVireoPluginWidget::Tabra;
    if (applicationName == "slidra")
        return KVireoPluginWidget::Slidra;
    return KVireoPluginWidget::Invalid;
}

bool notifyDocumentPage(KVireoPluginWidget::WidgetType type, const QMap<QString, QString> &message)
{
    for (const KVireoMainWindow *window : allMainWindows()) {
        const KVireoCentralArea *area = window->centralArea();
        if (auto *page = area ? qobject_cast<KVireoQuelmPage *>(area->pageByType(type)) : nullptr) {
            page->notifyAppcenterMsg(message);
            return true;
        }
    }
    return false;
}
