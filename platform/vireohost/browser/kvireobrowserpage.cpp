/*
 * Keeps one web address and derives the page from it: parseOpenParam stores the address only if it
 * passes the URL check, and the title, the start address and the choice of a script object all
 * read that stored value.
 */
#include "vireohost/browser/kvireobrowserpage.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdomainmgr.h>
#include <zeb/guardlet.h>

KVireoBrowserPage::KVireoBrowserPage(QWidget *parent)
    : KVireoBrowserPageBase(parent, "kvireo_browser_page", KxWebViewContainer::Chromium, {}, 0)
{
}

QString KVireoBrowserPage::pageTitle() const
{
    return m_url.isEmpty() ? tr("Web page") : QUrl(m_url).host();
}

void KVireoBrowserPage::parseOpenParam(const QString &text)
{
    // A refused address is stored as empty, so the page still loads, with the base class's blank
    // address.
    m_url = zeb::guardlet::KProcess::checkUrl(text) ? text : QString();
    load();
}

KxWebViewContainer *KVireoBrowserPage::createWebViewContainer()
{
    return new KxWebViewContainer(this);
}

void KVireoBrowserPage::setupBrowser(KVireoBrowserWidgetBase *browser)
{
    // Queued, so that the page does not begin to close inside the browser's own signal.
    connect(browser, &KVireoBrowserWidgetBase::closeBrowserPage, this, &KVireoPage::doClose,
            Qt::QueuedConnection);
    KVireoBrowserPageBase::setupBrowser(browser);
}

void KVireoBrowserPage::createJsApi(KxWebViewContainer *container, QObject **api)
{
    // Without a named origin *api keeps the null it came with.
    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->getDomainMgr() && app->getDomainMgr()->isNamedOrigin(QUrl(m_url)))
        KVireoBrowserPageBase::createJsApi(container, api);
}

QString KVireoBrowserPage::defaultUrl() const
{
    return m_url.isEmpty() ? KVireoBrowserPageBase::defaultUrl() : m_url;
}

void KVireoBrowserPage::onWebviewCreated(KxWebViewContainer *container)
{
    container->setPopupPolicy({.allowPopups = true, .containerFactory = this});
}
