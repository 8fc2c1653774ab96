#include "vireohost/window/kvireoheaderbar.h"

#include "vireohost/kvireoapplication.h"
#include "vireohost/tabs/kvireotabbar.h"
#include "vireohost/tabs/workarea.h"
#include "vireohost/window/kvireomainwindow.h"
#include "vireohost/window/shelllook.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/lite/klitestyle.h>

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

using kacctoutsdk::KAccountSdkProxy;

namespace {

constexpr char kStyle[] = R"(
    KVireoHeaderBar { background: $frame; }
    KVireoHeaderBar > QToolButton {
        background: transparent; color: $text; border: none; border-radius: 6px; padding: 5px;
    }
    KVireoHeaderBar > QToolButton:hover, KVireoHeaderBar > QToolButton:focus,
    KVireoHeaderBar > QToolButton:pressed { background: $hover; })";

KAccountSdkProxy *accountSdk()
{
    const KCoreApplication *app = KCoreApplication::instance();
    return app ? app->getAccountSDK() : nullptr;
}

/// Null while nobody is signed in.
const kacctoutsdk::KAccount *signedInAccount()
{
    const kacctoutsdk::KAccount *account = accountSdk() ? accountSdk()->getAccount({}) : nullptr;
    return account && account->isLoggedIn() ? account : nullptr;
}

} // namespace

KVireoHeaderBar::KVireoHeaderBar(KVireoTabBar *tabBar, QWidget *parent)
    : QFrame(parent)
{
    setSkinnedStyleSheet(this, kStyle);
    auto *layout = new QHBoxLayout(this);
    const int margin = KLiteStyle::dpiScaled(8);
    layout->setContentsMargins(margin, KLiteStyle::dpiScaled(6), margin, 0);
    layout->setSpacing(KLiteStyle::dpiScaled(4));
    layout->addWidget(tabBar, 1);

    addWorkAreaButton();
    if (KSkin::instance())
        addSkinButton();
    if (accountSdk())
        addAccountButton();
}

QToolButton *KVireoHeaderBar::addButton(const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIconSize(KLiteStyle::dpiScaledSize(16, 16));
    layout()->addWidget(button);
    return button;
}

void KVireoHeaderBar::addMenu(QToolButton *button, void (KVireoHeaderBar::*fill)(QMenu *))
{
    // The button's own way to show a menu would run an event loop.
    connect(button, &QToolButton::clicked, this, [this, button, fill] {
        auto *menu = new QMenu(window());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        (this->*fill)(menu);
        menu->popup(
            button->mapToGlobal({button->width() - menu->sizeHint().width(), button->height()}));
    });
}

void KVireoHeaderBar::addWorkAreaButton()
{
    QToolButton *button = addButton("workAreaButton");
    button->setIcon(shellIcon("bookmark"));
    button->setToolTip(tr("Work area"));
    addMenu(button, &KVireoHeaderBar::fillWorkAreaMenu);
}

void KVireoHeaderBar::addSkinButton()
{
    KSkin *skin = KSkin::instance();
    QToolButton *button = addButton("skinButton");
    const auto update = [skin, button] {
        button->setIcon(shellIcon(skin->isDarkSkin() ? "sun" : "moon"));
        button->setToolTip(skin->isDarkSkin() ? tr("Light skin") : tr("Dark skin"));
    };
    update();
    connect(skin, &KSkin::skinChanged, button, update);
    connect(button, &QToolButton::clicked, skin,
            [skin] { skin->setDarkSkin(!skin->isDarkSkin()); });
}

void KVireoHeaderBar::addAccountButton()
{
    QToolButton *button = addButton("accountButton");
    button->setIcon(shellIcon("account"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto update = [button] {
        const kacctoutsdk::KAccount *account = signedInAccount();
        const QString name = account ? asMenuText(account->info().nickname) : tr("Signed out");
        button->setText(' ' + name); // The style leaves no gap after the icon.
    };
    update();
    connect(accountSdk(), &KAccountSdkProxy::currentAccountChanged, button, update);
    addMenu(button, &KVireoHeaderBar::fillAccountMenu);
}

void KVireoHeaderBar::fillWorkAreaMenu(QMenu *menu)
{
    KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this);
    for (const workarea::Item &item : workarea::items()) {
        menu->addAction(asMenuText(item.record.title), window, [window, item] {
            if (!workarea::open(item, *window))
                window->showNotice(tr("\"%1\" cannot be opened.").arg(item.record.title));
        });
    }
    if (menu->isEmpty())
        menu->addAction(tr("Add tabs to the work area from their menus"))->setEnabled(false);
}

void KVireoHeaderBar::fillAccountMenu(QMenu *menu)
{
    KAccountSdkProxy *sdk = accountSdk();
    if (!sdk)
        return;
    if (const kacctoutsdk::KAccount *account = signedInAccount()) {
        menu->addAction(asMenuText(account->info().email))->setEnabled(false);
        menu->addSeparator();
        menu->addAction(tr("Sign out"), sdk, &KAccountSdkProxy::logout)
            ->setObjectName("signOutAction");
    } else {
        menu->addAction(tr("Sign in"), sdk,
                        [sdk] {
                            sdk->login({{"src", "vireo"}});
                        })
            ->setObjectName("signInAction");
    }
}
