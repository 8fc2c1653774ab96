#include "vireohost/pages/kvireopage.h"

#include "vireohost/kvireoapplication.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/kvireomainwindow.h"

KVireoPage::KVireoPage(QWidget *parent)
    : KVireoPluginWidget(parent)
    , m_subPages(new KVireoSubPages(this))
{
}

KVireoPage::~KVireoPage()
{
    leaveWindow();
}

bool KVireoPage::newDocument(const QString & /*fileName*/, const QVariantList & /*arguments*/,
                             ProxyStrategy /*strategy*/, KVireoSubPage * /*subPage*/,
                             const QVariantMap & /*options*/)
{
    return openTab();
}

bool KVireoPage::openDocuments(const QStringList &params, const QVariantList &arguments,
                               ProxyStrategy strategy, KVireoSubPage *subPage,
                               const QVariantMap &options, bool /*activate*/)
{
    return newDocument(params.value(0), arguments, strategy, subPage, options);
}

bool KVireoPage::openDocumentRecords(const QVector<KVireoOpenRecord> &records,
                                     ProxyStrategy strategy, KVireoSubPage *subPage)
{
    return !records.isEmpty() && newDocument({}, {}, strategy, subPage, records.first().params);
}

void KVireoPage::parseOpenParam(const QString & /*text*/) {}

KVireoSubPage *KVireoPage::createSubPage(KVireoSubPages *parent)
{
    return new KVireoSubPage(parent);
}

void KVireoPage::applyPageParams(const KVireoPageParams & /*params*/) {}

KVireoSubPages *KVireoPage::subPages() const
{
    return m_subPages;
}

KVireoSubPage *KVireoPage::initialSubPage() const
{
    return m_subPages->all().value(0);
}

KVireoMainWindow *KVireoPage::mainWindow() const
{
    return KVireoApplication::findRelativeVireoMainWindow(this);
}

bool KVireoPage::openTab()
{
    if (!mainWindow() || !mainWindow()->centralArea()->pages().contains(this))
        return false;
    KVireoSubPage *subPage = m_subPages->current();
    if (!subPage) {
        subPage = createSubPage(m_subPages);
        if (!subPage)
            return false;
        if (subPage->windowTitle().isEmpty())
            subPage->setWindowTitle(pageTitle());
    }
    subPage->activate({}, false);
    return true;
}

void KVireoPage::doClose()
{
    close();
}

bool KVireoPage::event(QEvent *event)
{
    if (event->type() != kCloseRequest)
        return KVireoPluginWidget::event(event);
    doClose();
    return true;
}

bool KVireoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && m_isClosed && event->type() == QEvent::Close)
        return true;
    return KVireoPluginWidget::eventFilter(watched, event);
}

void KVireoPage::closeEvent(QCloseEvent * /*event*/)
{
    m_isClosed = true;
    installEventFilter(
        this); // As the latest filter, it keeps further close events from the others.
    leaveWindow();
    deleteLater();
}

void KVireoPage::onSubPageActived()
{
    setFocus();
}

void KVireoPage::leaveWindow()
{
    if (const KVireoMainWindow *window = mainWindow())
        window->centralArea()->removePage(this);
    for (KVireoSubPage *subPage : m_subPages->all())
        subPage->discard();
}
