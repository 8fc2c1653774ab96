#include "storelib/shop/hostservice.h"

#include <vireohost/apps/kvireoprocesshost.h>
#include <vireohost/apps/kvireoservicesclient.h>
#include <vireohost/kvireoapplication.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/tabs/kvireotabbar.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

namespace {

bool isDocumentPage(const KVireoPage *page)
{
    const auto type = page ? page->widgetType() : KVireoPluginWidget::Invalid;
    return type == KVireoPluginWidget::Scrivo || type == KVireoPluginWidget::Tabra
           || type == KVireoPluginWidget::Slidra;
}

/// A stand-alone window shows its document without a tab bar.
const KVireoPage *standAloneDocumentPage(const KVireoMainWindow *window)
{
    if (!window || window->headerbarType() != KVireoMainWindow::StandAloneHeaderbar)
        return nullptr;
    const KVireoPage *page = window->centralArea() ? window->centralArea()->currentPage() : nullptr;
    return isDocumentPage(page) ? page : nullptr;
}

const KVireoPage *tabbedDocumentPage(const KVireoMainWindow *window)
{
    const KVireoTabBar *tabs = window ? window->tabBar() : nullptr;
    if (!tabs)
        return nullptr;
    for (const KVireoTab *tab : {tabs->currentTab(), tabs->previousTab()}) {
        if (tab && tab->subPage() && isDocumentPage(tab->subPage()->page()))
            return tab->subPage()->page();
    }
    return nullptr;
}

const KVireoPage *findDocumentPage(const KVireoApplication &app)
{
    KVireoMainWindow *current = app.currentMainWindow();
    if (const KVireoPage *page = standAloneDocumentPage(current))
        return page;
    for (const KVireoMainWindow *window : QList{current} + app.mainWindows()) {
        if (const KVireoPage *page = tabbedDocumentPage(window))
            return page;
    }
    return nullptr;
}

} // namespace

KVireoServicesClient *findServicesCobClient()
{
    const KVireoApplication *app = KVireoApplication::instance();
    const KVireoPage *page = app && app->processHost() ? findDocumentPage(*app) : nullptr;
    return page ? app->processHost()->cobClient(page->widgetType()) : nullptr;
}

void callHostService(KVireoServicesClient &client, const HostServiceCallback &callback,
                     const std::string &command, const std::string &argument)
{
    if (KVireoServicesClient::Services *services = client.inProcessServices()) {
        const auto onResult = [callback](const HostServiceResult &result) {
            callback([&result] { return result; });
        };
        services->applyFabelResource(onResult, command, argument);
        return;
    }

    const auto onReply = [callback](quelm::kvireo::kvireoservicesCobClient *answered) {
        callback([answered] {
            HostServiceResult result;
            answered->recv_applyFabelResource(result);
            return result;
        });
    };
    client.applyFabelResource(onReply, command, argument);
}
