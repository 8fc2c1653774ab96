#include "tsulite/app/kcoreapplication.h"

#include "tsulite/app/kaccountsdkproxy.h"
#include "tsulite/app/kcefviewmanager.h"
#include "tsulite/app/kdcinfoc.h"
#include "tsulite/app/kdomainmgr.h"
#include "tsulite/app/kloginservice.h"
#include "tsulite/app/kpluginmanager.h"
#include "tsulite/app/pendingwork.h"
#include "tsulite/web/webengine.h"

#include <win32host.h>
#include <windows.h>
#include <zeb/guardlet.h>
#include <zeb/product.h>
#include <zeb/translators.h>

#include <QDesktopServices>
#include <QFileInfo>

namespace {

int &afterPreparingWebEngine(int &argc)
{
    tsulite::prepareWebEngine();
    return argc;
}

bool isKeyDown(int virtualKey)
{
    switch (virtualKey) {
    case VK_LBUTTON:
        return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case VK_SHIFT:
        return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    case VK_MENU:
        return QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

} // namespace

KCoreApplication::KCoreApplication(int &argc, char **argv)
    : QApplication(afterPreparingWebEngine(argc), argv)
    , m_translators(new zeb::KAppTranslators(this))
    , m_domains(new KDomainMgr(this))
    , m_accountSdk(new kacctoutsdk::KAccountSdkProxy(this))
    , m_login(new KLoginService(this))
    , m_plugins(new KPluginManager(this))
    , m_views(new KCefViewManager(this))
{
    setOrganizationName(zeb::organization());
    // Or one native widget in a dialog would make the whole main window's widgets native for good.
    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setApplicationName(zeb::appName());
    setApplicationVersion(zeb::info::version());
    new KDcInfoC(this);
    win32host::setKeyStateProvider(isKeyDown);
    QDesktopServices::setUrlHandler("file", this, "openFileUrl");

    connect(m_accountSdk, &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, m_login,
            [login = m_login] { emit login->userInfoChange(login->isLoggedIn()); });
}

KCoreApplication::~KCoreApplication()
{
    QDesktopServices::unsetUrlHandler("file");
    tsulite::dropPendingWork();
    tsulite::shutDownWebEngine();
}

KCoreApplication *KCoreApplication::instance()
{
    return qobject_cast<KCoreApplication *>(QCoreApplication::instance());
}

zeb::KAppTranslators *KCoreApplication::translator() const
{
    return m_translators;
}

KDomainMgr *KCoreApplication::getDomainMgr() const
{
    return m_domains;
}

kacctoutsdk::KAccountSdkProxy *KCoreApplication::getAccountSDK() const
{
    return m_accountSdk;
}

KLoginService *KCoreApplication::loginService() const
{
    return m_login;
}

KPluginManager *KCoreApplication::getPluginMgr() const
{
    return m_plugins;
}

KCefViewManager *KCoreApplication::getWebviewManager() const
{
    return m_views;
}

bool KCoreApplication::openDocument(const QString &path)
{
    return tsulite::openFilePath(path, false);
}

void KCoreApplication::openFileUrl(const QUrl &url)
{
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    tsulite::openFilePath(path, false);
}

bool tsulite::openFilePath(const QString &path, bool reveal)
{
    if (QFileInfo(path).isDir())
        return zeb::guardlet::openOnDesktop(path);
    if (reveal)
        return QFileInfo::exists(path) && zeb::guardlet::exploreTo(path, true);
    return zeb::guardlet::KProcess::checkLocalFileSafe(path) && zeb::guardlet::openOnDesktop(path);
}
