#include "storelib/plugins/pluginpage.h"

#include "core/services/shellqueries.h"

#include <vireohost/kvireoapplication.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/tabs/kvireotabbar.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

namespace {

/// Negative when the page has no tab in that bar.
int tabIndex(const KVireoTabBar &bar, const KVireoPage *page)
{
    const KVireoSubPage *subPage = page && page->subPages() ? page->subPages()->current() : nullptr;
    const KVireoTab *tab = subPage ? bar.tabOf(subPage) : nullptr;
    return tab ? bar.indexOf(tab) : -1;
}

void moveTabAfter(KVireoTabBar &bar, const KVireoPage *page, const KVireoPage *anchor)
{
    const int from = tabIndex(bar, page);
    const int anchorIndex = tabIndex(bar, anchor);
    if (from < 0 || anchorIndex < 0 || from == anchorIndex)
        return;
    // Taking a tab from before the anchor moves the anchor up by one.
    bar.moveTab(from, from < anchorIndex ? anchorIndex : anchorIndex + 1);
}

} // namespace

QString buildPageQuery(const QVariantMap &params)
{
    QStringList pairs;
    for (auto it = params.begin(); it != params.end(); ++it)
        pairs << it.key() + '=' + it.value().toString();
    return pairs.join('&');
}

KVireoPage *hostingPage(QObject *object)
{
    for (; object; object = object->parent()) {
        if (auto *page = qobject_cast<KVireoPage *>(object))
            return page;
    }
    return nullptr;
}

KVireoPage *addPluginPage(const QString &pageType, const QString &query, const QObject *caller)
{
    const KVireoPluginWidget::WidgetType type = KVireoPluginWidget::convertWidgetType(pageType);
    if (type == KVireoPluginWidget::Invalid)
        return nullptr;
    const KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(caller);
    if (!window)
        window = currentMainWindow();
    KVireoCentralArea *area = window ? window->centralArea() : nullptr;
    return area ? area->addPage(type, "pageFrom=" + query.toUtf8().toHex(), {}) : nullptr;
}

void showPluginPage(KVireoPage *page, QObject *caller, bool moveToNext)
{
    const KVireoMainWindow *window = page->mainWindow();
    const QPointer<KVireoPage> callerPage = hostingPage(caller);
    window->centralArea()->setCurrentPage(page);
    page->newDocument({}, {}, KVireoPage::NoProxy, nullptr, {});
    if (moveToNext && window->tabBar())
        moveTabAfter(*window->tabBar(), page, callerPage);
}
