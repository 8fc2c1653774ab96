/*
 * Carries a sample page from an address to a tab, and from a work area record back to a tab.
 * Either way of opening fills ids and opens a tab of the type that createSubPage() supplies. That
 * tab asks the page's mayClose before it closes and puts ids into its record, where
 * openDocumentRecords() finds them again.
 */
#include "tests/shell/samplepages.h"

#include <vireohost/tabs/kvireotabmenu.h>

namespace {

class SampleTab : public KVireoSubPage
{
public:
    using KVireoSubPage::KVireoSubPage;

    bool close() override
    {
        // The question may delete this tab and its page. The guard lets close() answer true for a
        // tab that is gone, and mayClose is copied so that the callable outlives the page that
        // holds it.
        const QPointer<SampleTab> self(this);
        const bool mayClose = std::function(samplePage()->mayClose)();
        return !self || (mayClose && KVireoSubPage::close());
    }

    bool getWorkAreaRecoverItem(KVireoOpenRecord &item) const override
    {
        item.params["ids"] = samplePage()->ids;
        return KVireoSubPage::getWorkAreaRecoverItem(item);
    }

    void doAttachContextMenuActions(QMenu *menu) override
    {
        KVireoSubPage::doAttachContextMenuActions(menu);
        qobject_cast<KVireoTabMenu *>(menu)->addTabWorkAreaAction();
    }

private:
    SamplePage *samplePage() const { return static_cast<SamplePage *>(page()); }
};

} // namespace

bool SamplePage::openDocuments(const QStringList &params, const QVariantList &, ProxyStrategy,
                               KVireoSubPage *, const QVariantMap &, bool)
{
    ids = params;
    return openTab();
}

bool SamplePage::openDocumentRecords(const QVector<KVireoOpenRecord> &records, ProxyStrategy,
                                     KVireoSubPage *)
{
    // Needs at least one record; those after the first are ignored.
    ids = records.first().params["ids"].toStringList();
    return openTab();
}

KVireoSubPage *SamplePage::createSubPage(KVireoSubPages *parent)
{
    return new SampleTab(parent);
}

SamplePage *ShellTest::open(const QString &fileId)
{
    // fileId goes in unescaped, so callers pass it percent-encoded. With the group added,
    // open("7") leaves ids as {"7", "5"}.
    EXPECT_TRUE(window()->openAddress("plugin://pageSketchery_Flow?" + fileId + "&5"));
    return qobject_cast<SamplePage *>(window()->centralArea()->currentPage());
}

QString ShellTest::tabs(const KVireoMainWindow *window)
{
    QStringList titles;
    for (int i = 0; i < window->tabBar()->count(); ++i) {
        const KVireoTab *tab = window->tabBar()->tabAt(i);
        const bool isCurrent = tab == window->tabBar()->currentTab();
        EXPECT_EQ(tab->subPage()->page()->isVisible(), isCurrent);
        titles << tab->subPage()->windowTitle() + (isCurrent ? "*" : "");
    }
    return titles.join(' ');
}
