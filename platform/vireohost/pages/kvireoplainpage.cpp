#include "vireohost/pages/kvireoplainpage.h"

#include "vireohost/services/shellrequests.h"
#include "vireohost/window/shelllook.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/lite/klitestyle.h>
#include <zeb/profile.h>

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMostRequestsShown = 200;

constexpr char kListStyle[] = R"(
    QTreeView { border: none; }
    QTreeView::item { padding: 6px 24px 6px 0; }
    QHeaderView::section {
        background: $surface; color: $secondary; padding: 6px 3px;
        border: none; border-bottom: 1px solid $line;
    })";

QString describe(const QVariantMap &args)
{
    QStringList entries;
    for (auto it = args.begin(); it != args.end(); ++it) {
        const QString text = it->canConvert<QString>() ? it->toString().simplified()
                                                       : JsonHelper::convertVariantToString(*it);
        if (!text.isEmpty())
            entries << it.key() + ": " + text;
    }
    return entries.join(", ");
}

} // namespace

KVireoPlainPage::KVireoPlainPage(WidgetType type, QWidget *parent)
    : KVireoAppPage(parent)
    , m_type(type)
    , m_layout(new QVBoxLayout(this))
    , m_heading(new QLabel)
    , m_requests(new QTreeWidget)
{
    QFont headingFont = font();
    headingFont.setPixelSize(KLiteStyle::dpiScaled(22));
    headingFont.setWeight(QFont::DemiBold);
    m_heading->setFont(headingFont);

    auto *explanation = new QLabel(
        tr("This product is not installed. The page shows what it has been asked to do."));
    setSkinnedStyleSheet(explanation, "color: $secondary;");
    explanation->setWordWrap(true);

    m_requests->setObjectName("requestList");
    m_requests->setHeaderLabels({tr("Request"), tr("Details")});
    m_requests->setRootIsDecorated(false);
    m_requests->setSelectionMode(QAbstractItemView::NoSelection);
    setSkinnedStyleSheet(m_requests, kListStyle);
    m_requests->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    const int margin = KLiteStyle::dpiScaled(32);
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(KLiteStyle::dpiScaled(12));
    m_layout->addWidget(m_heading);
    m_layout->addWidget(explanation);
    m_layout->addWidget(m_requests);
}

void KVireoPlainPage::parseOpenParam(const QString &text)
{
    noteRequest("openPage", {{"type", int(m_type)}, {"openParam", text}});
}

void KVireoPlainPage::showEvent(QShowEvent *event)
{
    m_heading->setText(pageTitle());
    KVireoAppPage::showEvent(event);
}

void KVireoPlainPage::noteRequest(const QString &call, const QVariantMap &args)
{
    noteShellRequest(call, args);
    new QTreeWidgetItem(m_requests, {call, describe(zeb::profile::withoutSecrets(args))});
    if (m_requests->topLevelItemCount() > kMostRequestsShown)
        delete m_requests->topLevelItem(0);
}

void KVireoPlainPage::addControl(QWidget *control)
{
    m_layout->insertWidget(m_layout->indexOf(m_requests), control, 0, Qt::AlignLeft);
}

KVireoCloudDocsPage::KVireoCloudDocsPage(QWidget *parent)
    : KVireoPlainPage(CloudDocs, parent)
{
}

QString KVireoCloudDocsPage::pageTitle() const
{
    return tr("Cloud documents");
}

void KVireoCloudDocsPage::refresh()
{
    noteRequest("refresh", {});
}

KVireoFabelPage::KVireoFabelPage(QWidget *parent)
    : KVireoPlainPage(Fabel, parent)
{
}

QString KVireoFabelPage::pageTitle() const
{
    return tr("Template store");
}

void KVireoFabelPage::commonFabelPageShowDetail(const QString &action, const QString &params)
{
    noteRequest("commonFabelPageShowDetail", {{"action", action}, {"params", params}});
}
