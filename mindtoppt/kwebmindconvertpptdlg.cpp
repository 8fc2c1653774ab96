#include "mindtoppt/kwebmindconvertpptdlg.h"

#include "core/services/account.h"
#include "core/services/serviceurls.h"
#include "core/services/storemodules.h"
#include "mindtoppt/kmindwaitingwidget.h"
#include "service/kencryptedsessionmgr.h"
#include "storelib/web/kfabelcommonwebwidget.h"

#include <tsulite/app/kpluginmanager.h>
#include <tsulite/lite/klitestyle.h>
#include <tsulite/web/scriptcore.h>
#include <zeb/pluginconfig.h>
#include <zeb/settings.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace {

void registerPluginLocalUrl(const QString &name)
{
    IKJSLocalUrlConfigMgr *localUrls = tsulite::GetLocalUrlConfigMgr();
    const KPluginManager *plugins = KPluginManager::getInstance();
    if (localUrls && plugins)
        localUrls->addMapping(name, plugins->getPluginResourcePath(name, true) + '/');
}

} // namespace

KWebMindConvertPptDlg::KWebMindConvertPptDlg(QWidget *parent, QString pluginName, QString pageName,
                                             QVariantMap pageGlobals)
    : KCefViewWidget(parent)
    , m_pluginName(std::move(pluginName))
    , m_pageName(std::move(pageName))
    , m_pageGlobals(std::move(pageGlobals))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(KLiteStyle::dpiScaledSize(748, 500));
    placeOverParent(); // Early, so that the window need not move just as it appears.
    connect(KEncryptedSessionMgr::instance(), &KEncryptedSessionMgr::sessionForgotten, this,
            &KWebMindConvertPptDlg::forgetSession);
}

/// Nothing of the previous user reaches the page from now on, not even when it loads itself again.
void KWebMindConvertPptDlg::forgetSession()
{
    setGlobal("encryptedSession", QString());
    setGlobal("userId", QString());
    if (m_started)
        KFabelCommonWebWidget::injectJsObject(m_entryUrl, m_pageGlobals);
}

/// In each global that has the key.
void KWebMindConvertPptDlg::setGlobal(const QString &key, const QString &value)
{
    for (QVariant &global : m_pageGlobals) {
        if (QVariantMap values = global.toMap(); values.contains(key)) {
            values.insert(key, value);
            global = values;
        }
    }
}

bool KWebMindConvertPptDlg::resolveEntryUrl(const QString &pluginName, const QString &pageName,
                                            QString &url)
{
    const QString debugUrl =
        zeb::vcfg::value("quelmoffice/plugins/sketchery/mind2ppt/debugurl").toString();
    if (QUrl(debugUrl).isValid()) {
        url = debugUrl;
        return true;
    }
    const QString folder =
        pluginName.isEmpty() ? QString() : kpluginconfig::getPluginPath(pluginName, {});
    if (folder.isEmpty())
        return false;

    url = serviceDomainUrl("personallocal") + "/addons/kwebmindconvertppt/" + pageName;
    registerPluginLocalUrl("kwebmindconvertppt");
    return QFile::exists(folder + QDir::separator() + QUrl(pageName).toString(QUrl::RemoveQuery));
}

bool KWebMindConvertPptDlg::findEntry()
{
    return resolveEntryUrl(m_pluginName, m_pageName, m_entryUrl);
}

void KWebMindConvertPptDlg::loadEntryUrl()
{
    if (m_pageName.isEmpty())
        return;
    if (!std::exchange(m_started, true))
        start();
    else if (findEntry())
        reloadEntry();
    else
        requestInstallation();
}

void KWebMindConvertPptDlg::start()
{
    m_viewParams = {.url = findEntry() ? m_entryUrl : QString(),
                    .groupName = m_pluginName,
                    .showLoadingWidget = true,
                    .usePluginScriptObject = true,
                    .contextMenu = false,
                    .closeOnEscape = true,
                    .shadowBorder = true};
    IKFabelNetWork *network = getFabelNetWork();
    if (!network)
        return;
    if (m_viewParams.url.isEmpty())
        requestInstallation();
    else
        network->loadPlugin(m_pluginName, {}, {});

    setGroupName(m_pluginName);
    initView();
    setGlobal("userId", storeUserId()); // The page is the signed-in user's, whoever opened it.
    KFabelCommonWebWidget::injectJsObject(m_viewParams.url, m_pageGlobals);
    show();
}

void KWebMindConvertPptDlg::requestInstallation()
{
    IKFabelNetWork *network = m_installationRequested ? nullptr : getFabelNetWork();
    if (!network)
        return;
    m_installationRequested = true;
    const auto onDone = [self = QPointer(this)](bool ok) {
        if (!self)
            return;
        self->m_installationRequested = false;
        if (ok && self->findEntry())
            self->reloadEntry();
    };
    network->loadPlugin(m_pluginName, onDone, {});
}

void KWebMindConvertPptDlg::initView()
{
    m_viewParams.awaitingInstallation = m_installationRequested;
    init(m_viewParams);
}

void KWebMindConvertPptDlg::reloadEntry()
{
    initView();
    reload(m_entryUrl, m_pluginName);
    setGlobal("userId", storeUserId());
    KFabelCommonWebWidget::injectJsObject(m_entryUrl, m_pageGlobals);
    if (isHidden())
        show();
}

/// Without a parent, in the middle of the screen under the cursor.
void KWebMindConvertPptDlg::placeOverParent()
{
    const QWidget *parent = parentWidget();
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isValid()) {
        const QPoint centre = parent ? parent->mapToGlobal(parent->rect().center()) : area.center();
        move(qMax(area.left(), qMin(centre.x() - width() / 2, area.right() - width())),
             qMax(area.top(), qMin(centre.y() - height() / 2, area.bottom() - height())));
    }
}

void KWebMindConvertPptDlg::showEvent(QShowEvent *event)
{
    placeOverParent();
    takeFocus();
    KCefViewWidget::showEvent(event);
}

QWidget *KWebMindConvertPptDlg::createLoadingWidget()
{
    if (!m_loadingWidget)
        m_loadingWidget = new KMindWaitingWidget(this);
    return m_loadingWidget;
}

void KWebMindConvertPptDlg::onClosePage()
{
    close();
}
