#include "vireohost/pages/kvireonewdocspage.h"

#include "vireohost/pages/kvireopluginwidgetfactory.h"
#include "vireohost/services/shellrequests.h"
#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/window/kvireocentralarea.h"
#include "vireohost/window/shelllook.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kloginservice.h>
#include <tsulite/lite/klitestyle.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace {

constexpr char kSwitchStyle[] = R"(
    #newDocsSwitch { background: $surface; border-bottom: 1px solid $line; }
    QPushButton {
        background: transparent; color: $secondary; border: none; border-radius: 0;
        border-bottom: 2px solid transparent; padding: 11px 16px 9px 16px;
    }
    QPushButton:hover, QPushButton:focus { color: $text; }
    QPushButton:checked { color: $accent; border-bottom-color: $accent; })";

/// The tab that never closes.
class PermanentSubPage : public KVireoSubPage
{
public:
    using KVireoSubPage::KVireoSubPage;

    void doAttachContextMenuActions(QMenu * /*menu*/) override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

KVireoNewDocsPage::KVireoNewDocsPage(KVireoCentralArea *parent)
    : KVireoPage(parent)
    , m_choices(new QButtonGroup(this))
    , m_stack(new QStackedLayout)
    , m_missingNotice(new QLabel(tr("The diagram add-on is not installed.")))
{
    m_missingNotice->setObjectName("missingViewNotice");
    m_missingNotice->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(new QWidget); // Until the event loop has brought the first view.
    m_stack->addWidget(m_missingNotice);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(createSwitch());
    layout->addLayout(m_stack, 1);

    m_showTimer.setSingleShot(true);
    m_showTimer.callOnTimeout(this, &KVireoNewDocsPage::showChosenView);
    // A tab that closes behind this page leaves a new name or thumbnail for the view to pick up.
    connect(parent, &KVireoCentralArea::pageRemoved, &m_showTimer, qOverload<>(&QTimer::start));

    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->loginService()) {
        connect(
            app->loginService(), &KLoginService::userInfoChange, this,
            [this](int isLoggedIn) {
                if (isLoggedIn)
                    replaceSpentViews();
            },
            Qt::QueuedConnection);
    }
}

QString KVireoNewDocsPage::pageTitle() const
{
    return tr("New");
}

KVireoSubPage *KVireoNewDocsPage::createSubPage(KVireoSubPages *parent)
{
    return new PermanentSubPage(parent);
}

QWidget *KVireoNewDocsPage::createSwitch()
{
    auto *bar = new QFrame;
    bar->setObjectName("newDocsSwitch");
    setSkinnedStyleSheet(bar, kSwitchStyle);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(KLiteStyle::dpiScaled(16), 0, 0, 0);
    layout->setSpacing(0);

    const auto addChoice = [&](WidgetType type, const char *name, const QString &text) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        m_choices->addButton(button, type);
        layout->addWidget(button);
    };
    addChoice(SketcheryFlowWidget, "flowchartsButton", tr("Flowcharts"));
    addChoice(SketcheryMindWidget, "mindMapsButton", tr("Mind maps"));
    layout->addStretch();

    m_choices->button(SketcheryFlowWidget)->setChecked(true);
    connect(m_choices, &QButtonGroup::idClicked, this, &KVireoNewDocsPage::showChosenView);
    return bar;
}

void KVireoNewDocsPage::showEvent(QShowEvent *event)
{
    // Later, so that a page which is only passed on the way to another costs no browser.
    if (!event->spontaneous())
        m_showTimer.start();
}

void KVireoNewDocsPage::showChosenView()
{
    if (!isVisible())
        return;
    const auto type = WidgetType(m_choices->checkedId());
    QPointer<KVireoPluginWidget> &view = m_views[type];
    if (!view)
        view = createView(type);
    if (!view) {
        m_stack->setCurrentWidget(m_missingNotice);
        return;
    }
    m_stack->setCurrentWidget(view);
    QMetaObject::invokeMethod(view, "onVireoNewDocsTabClicked", Q_ARG(int, type));
    QMetaObject::invokeMethod(view, "onSubPageActived");
}

KVireoPluginWidget *KVireoNewDocsPage::createView(WidgetType type)
{
    KVireoPluginWidgetFactoryItemBase *item = KVireoPluginWidgetFactory::item(type);
    KVireoPluginWidget *view = item ? item->create(this) : nullptr;
    if (!view)
        return nullptr;
    m_stack->addWidget(view);
    if (item->hasMethod("jumpToNewDocSpecificTab")) {
        connect(view, SIGNAL(jumpToNewDocSpecificTab(QString, QString)), this,
                SLOT(jumpToNewDocSpecificTab(QString, QString)));
    }
    if (item->hasMethod("openSketcheryFile"))
        connect(view, SIGNAL(openSketcheryFile(QString)), this, SLOT(onFileOpened()));
    return view;
}

void KVireoNewDocsPage::jumpToNewDocSpecificTab(const QString &tabId, const QString &params)
{
    noteShellRequest("jumpToNewDocSpecificTab", {{"tabId", tabId}, {"params", params}});
    if (tabId.contains("flow", Qt::CaseInsensitive))
        m_choices->button(SketcheryFlowWidget)->click();
    else if (tabId.contains("mind", Qt::CaseInsensitive))
        m_choices->button(SketcheryMindWidget)->click();
    openTab();
}

void KVireoNewDocsPage::onFileOpened()
{
    if (!m_spentViews.contains(sender()))
        m_spentViews << sender();
}

void KVireoNewDocsPage::replaceSpentViews()
{
    if (m_spentViews.isEmpty())
        return;
    for (const QPointer<QObject> &view : std::exchange(m_spentViews, {}))
        delete view;
    showChosenView();
}
