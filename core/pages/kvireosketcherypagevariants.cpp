/*
 * Specialises the diagram page for flowcharts and mind maps by setting the file type, title and
 * default address. When a browser is set up, the shared setup runs first, and then the browser
 * gets a factory that makes a page of the same kind for windows opened by the content.
 */
#include "core/pages/kvireosketcherypagevariants.h"

#include "core/pages/diagramurls.h"

namespace {

/// Builds the page for a window that the web content opens.
template<class Page>
class KVireoBrowserPageFactory final : public IVireoBrowserPageFactory
{
public:
    static void offerTo(KVireoBrowserWidgetBase *browser)
    {
        // There is one static factory per page type, so the pointer given to the browser stays
        // valid after this function returns.
        static KVireoBrowserPageFactory factory;
        browser->setCreateInfo({Page::kBrowserId, KxWebViewContainer::Chromium, &factory});
    }

    KVireoBrowserPageBase *create() override
    {
        auto *page = new Page;
        page->avoidCreatingBrowser();
        return page;
    }
};

} // namespace

KVireoSketcheryPage_Flow::KVireoSketcheryPage_Flow(QWidget *parent)
    : KVireoSketcheryPage(parent)
{
    setFileType(Flow);
}

QString KVireoSketcheryPage_Flow::pageTitle() const
{
    return tr("Sketchery Flow");
}

void KVireoSketcheryPage_Flow::setupBrowser(KVireoBrowserWidgetBase *browser)
{
    KVireoSketcheryPage::setupBrowser(browser);
    KVireoBrowserPageFactory<KVireoSketcheryPage_Flow>::offerTo(browser);
}

QString KVireoSketcheryPage_Flow::defaultUrl() const
{
    // The address is built at the first call and then kept until the program ends.
    static const QString url = flowchartsUrl();
    return url;
}

KVireoSketcheryPage_Mind::KVireoSketcheryPage_Mind(QWidget *parent)
    : KVireoSketcheryPage(parent)
{
    setFileType(Mind);
}

QString KVireoSketcheryPage_Mind::pageTitle() const
{
    return tr("Sketchery Mind");
}

void KVireoSketcheryPage_Mind::setupBrowser(KVireoBrowserWidgetBase *browser)
{
    KVireoSketcheryPage::setupBrowser(browser);
    KVireoBrowserPageFactory<KVireoSketcheryPage_Mind>::offerTo(browser);
}

QString KVireoSketcheryPage_Mind::defaultUrl() const
{
    static const QString url = mindMapsUrl();
    return url;
}
