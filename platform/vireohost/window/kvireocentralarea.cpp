#include "vireohost/window/kvireocentralarea.h"

#include "vireohost/browser/kvireobrowserpage.h"
#include "vireohost/kvireoapplication.h"
#include "vireohost/pages/kvireonewdocspage.h"
#include "vireohost/pages/kvireopluginwidgetfactory.h"
#include "vireohost/pages/kvireoquelmpage.h"
#include "vireohost/services/shellrequests.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/tabs/kvireotab.h"
#include "vireohost/tabs/kvireotabbar.h"
#include "vireohost/window/kvireomainwindow.h"

#include <QVBoxLayout>

using Widget = KVireoPluginWidget;

namespace {

KVireoPage *createShellPage(Widget::WidgetType type, KVireoCentralArea *parent)
{
    switch (type) {
    case Widget::NewDocs:
        return new KVireoNewDocsPage(parent);
    case Widget::CloudDocs:
        return new KVireoCloudDocsPage(parent);
    case Widget::Scrivo:
    case Widget::Tabra:
    case Widget::Slidra:
        return new KVireoQuelmPage(type, parent);
    case Widget::Browser:
        return new KVireoBrowserPage(parent);
    case Widget::Fabel:
        return new KVireoFabelPage(parent);
    default:
        return nullptr;
    }
}

} // namespace

KVireoCentralArea::KVireoCentralArea(QWidget *parent)
    : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // A stacked layout would show some other page whenever the current one goes.
    (new QVBoxLayout(this))->setContentsMargins({});
}

KVireoPage *KVireoCentralArea::addPage(Widget::WidgetType type, const QString &openParam,
                                       const QVariantMap &params)
{
    const bool isUnique = type == Widget::NewDocs || type == Widget::CloudDocs;
    if (KVireoPage *existing = isUnique ? pageByType(type) : nullptr)
        return existing;

    KVireoPage *page = createPage(type);
    if (!page)
        return nullptr;
    insertPage(page);
    page->parseOpenParam(openParam);
    page->applyPageParams({params.value("source").toString(), params});
    return page;
}

KVireoPage *KVireoCentralArea::addBrowserPage(const QString &url, bool activate,
                                              Widget::WidgetType type, KVireoSubPage *subPage,
                                              const QVariantMap &params, const QString &title)
{
    noteShellRequest("addBrowserPage", {{"url", url}});
    KVireoPage *previous = m_current;
    KVireoPage *page = addPage(type, url, params);
    if (!page || !page->newDocument({}, {}, KVireoPage::DefaultProxy, subPage, params))
        return nullptr;
    if (!title.isEmpty())
        page->initialSubPage()->setWindowTitle(title);
    if (!activate)
        setCurrentPage(previous);
    return page;
}

void KVireoCentralArea::adoptPage(KVireoPage *page)
{
    if (const KVireoMainWindow *window = page->mainWindow())
        window->centralArea()->removePage(page);
    for (KVireoSubPage *subPage : page->subPages()->all())
        subPage->leaveTabBar();
    insertPage(page);
    page->openTab();
}

QList<KVireoPage *> KVireoCentralArea::pages() const
{
    return m_pages;
}

KVireoPage *KVireoCentralArea::pageByType(Widget::WidgetType type) const
{
    const auto found = std::ranges::find(m_pages, type, &KVireoPage::widgetType);
    return found == m_pages.end() ? nullptr : *found;
}

KVireoPage *KVireoCentralArea::currentPage() const
{
    return m_current;
}

void KVireoCentralArea::setCurrentPage(KVireoPage *page)
{
    if (!m_pages.contains(page))
        return;
    if (KVireoSubPage *subPage = page->subPages()->current())
        subPage->activate({}, false);
    else
        showPage(page);
}

void KVireoCentralArea::activeCurrentPage()
{
    const KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this);
    if (const KVireoTab *tab = window ? window->tabBar()->currentTab() : nullptr)
        tab->subPage()->activate({}, false);
    if (m_current)
        m_current->setFocus();
}

KVireoPage *KVireoCentralArea::createPage(Widget::WidgetType type)
{
    KVireoPluginWidgetFactoryItemBase *item = KVireoPluginWidgetFactory::item(type);
    if (!item)
        return createShellPage(type, this);
    KVireoPluginWidget *widget = item->create(this);
    auto *page = qobject_cast<KVireoPage *>(widget);
    if (!page)
        delete widget; // An embedded view.
    return page;
}

void KVireoCentralArea::insertPage(KVireoPage *page)
{
    page->setParent(this);
    page->hide();
    page->resize(size());
    layout()->addWidget(page);
    m_pages << page;
}

void KVireoCentralArea::removePage(KVireoPage *page)
{
    if (!m_pages.removeOne(page))
        return;
    layout()->removeWidget(page);
    if (m_current == page)
        showPage(nullptr);
    emit pageRemoved();
}

void KVireoCentralArea::showPage(KVireoPage *page)
{
    if (m_current == page)
        return;
    if (KVireoPage *previous = std::exchange(m_current, page)) {
        setFocus(); // Or hiding would pass the focus on to a button of the header bar.
        previous->hide();
    }
    if (page)
        page->show();
}
