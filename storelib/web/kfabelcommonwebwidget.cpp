#include "storelib/web/kfabelcommonwebwidget.h"

#include "core/services/account.h"
#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "storelib/modules/storeinterfaces.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/lite/kliteskeletonwaitingwidgetbase.h>
#include <tsulite/lite/kskin.h>
#include <tsulite/script/kxcommonjsapi.h>
#include <tsulite/web/scriptcore.h>

#include <QDateTime>
#include <QStackedLayout>
#include <QWindow>

namespace {

using Widget = KFabelCommonWebWidget;

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void writeLog(const QString &message)
{
    logInfo("KFabelCommonWebWidget", message);
}

} // namespace

KFabelCommonWebWidget::KFabelCommonWebWidget(QWidget *parent)
    : KxCommonWebWidget(parent)
{
    m_loadTimer.setSingleShot(true);
    m_loadTimer.callOnTimeout(this, &Widget::onLoadedTimeout);
    if (const KSkin *skin = KSkin::instance())
        connect(skin, &KSkin::skinChanged, this, &Widget::onSkinChanged);
    if (accountSdk())
        connect(accountSdk(), &kacctoutsdk::KAccountSdkProxy::currentAccountChanged, this,
                &Widget::updateCookies);
}

void KFabelCommonWebWidget::load(const QString &url, const QString &name,
                                 std::chrono::milliseconds timeout)
{
    m_name = name;
    m_loadFailed = false;
    m_loadStart = now();
    m_profiler = {};
    m_profiler.start = m_loadStart;
    m_profiler.pageType = name;
    m_loadTimer.start(timeout);
    withholdAddressValuesInReports(url);
    init(url, name, true, 0);
    m_profiler.loadStarted = now();
}

void KFabelCommonWebWidget::injectJsObject(const QString &target, const QVariantMap &values)
{
    ITSUJSCore *core = target.isEmpty() || values.isEmpty() ? nullptr : tsulite::GetTSUJSCore();
    ITSUJSInjector *injector = core ? core->createInjector() : nullptr;
    if (!injector)
        return;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString script =
            QString("%1=%2").arg(it.key(), JsonHelper::convertVariantToString(it.value()));
        injector->inject(it.key(), script, target, "top", "false");
    }
    injector->release();
}

void KFabelCommonWebWidget::onBrowserCreated()
{
    m_profiler.browserCreated = now();
    m_pageShowsItself = connectScriptSignal(SIGNAL(webPageInitialed()), SLOT(showWebWidget()));
    connectScriptSignal(SIGNAL(showView()), SLOT(showWebWidget()));
    connectScriptSignal(SIGNAL(webScriptReady()), SLOT(onScriptReady()));
    connectScriptSignal(SIGNAL(sig_notifyWebPerfCollect()), SLOT(onNotifyWebPerfCollect()));
    connectScriptSignal(SIGNAL(sig_queryUserAccountInfoState()),
                        SLOT(onQueryUserAccountInfoState()));
}

bool KFabelCommonWebWidget::connectScriptSignal(const char *signal, const char *slot)
{
    const QByteArray signature =
        QMetaObject::normalizedSignature(signal + 1); // Past SIGNAL's mark.
    return jsApi() && jsApi()->metaObject()->indexOfSignal(signature) >= 0
           && connect(jsApi(), signal, slot);
}

void KFabelCommonWebWidget::callbackToJS(const QString &function, const QVariantMap &params)
{
    if (jsApi())
        callbackToJSNowOrQueue(function, tsulite::KxCommonJsApi::formatResult(params), true);
}

void KFabelCommonWebWidget::callbackToJSNowOrQueue(const QString &function, const QString &json,
                                                   bool isBase64)
{
    const auto call = [self = QPointer(this), function, json, isBase64] {
        if (self && self->jsApi())
            self->jsApi()->callbackToJS(function, json, isBase64);
    };
    if (m_ready)
        call();
    else
        m_pendingCallbacks.enqueue(call);
}

void KFabelCommonWebWidget::flushPendingCallbacks()
{
    while (!m_pendingCallbacks.isEmpty())
        m_pendingCallbacks.dequeue()();
}

void KFabelCommonWebWidget::onScriptReady()
{
    writeLog(QString("[%1] onScriptReady").arg(m_name));
    m_profiler.markJsInit();
    m_ready = true;
    flushPendingCallbacks();
}

void KFabelCommonWebWidget::onNotifyWebPerfCollect()
{
    m_profiler.markJsInit();
}

void KFabelCommonWebWidget::showWebWidget()
{
    m_loadTimer.stop();
    writeLog(QString("[%1] showWebWidget").arg(m_name));
    reportFirstShow();
    if (!m_loadFailed)
        m_profiler.reportSuccess();
    if (auto *stack = qobject_cast<QStackedLayout *>(layout()); stack && webViewContainer())
        stack->setCurrentWidget(webViewContainer());

    m_ready = true;
    flushPendingCallbacks();
    emit loadFinished(true);
}

void KFabelCommonWebWidget::reportFirstShow() const
{
    static bool anyShown = false;
    const qint64 requested = property("startLoadTime").toLongLong();
    if (std::exchange(anyShown, true) || requested == 0)
        return;
    postDataCollectEvent("fabel_common_plugin_show",
                         {{"plugin_name", m_name},
                          {"plugin_pageload", QString::number(now() - m_loadStart)},
                          {"contain_download", property("needDownload").toString()},
                          {"plugin_total", QString::number(now() - requested)},
                          {"version", "1.0"}});
}

void KFabelCommonWebWidget::onLoadedFinished(bool ok)
{
    m_profiler.loadFinished = now();
    if (!ok) {
        m_profiler.reportFailure("load failed");
        showLoadErrorPage();
    } else if (!m_pageShowsItself) {
        showWebWidget();
    }
}

void KFabelCommonWebWidget::onLoadedFinishedWithCode(const QUrl & /*url*/, int code)
{
    writeLog(QString("[%1] onLoadedFinishedWithCode code: %2").arg(m_name, QString::number(code)));
}

void KFabelCommonWebWidget::onLoadedTimeout()
{
    const QString timeout = QString::number(m_loadTimer.interval());
    writeLog(QString("[%1] onLoadedTimeout timeout: %2ms, url: %3, status: %4")
                 .arg(m_name, timeout, pageUrl(), m_ready ? "ready" : "loading"));
    m_profiler.reportFailure(QString("timeout %1").arg(timeout));
    showLoadErrorPage();
}

void KFabelCommonWebWidget::onBrowserException(int code)
{
    markLoadFailed();
    m_profiler.reportFailure(QString("browser exception %1").arg(code));
    showExceptionClose();
}

void KFabelCommonWebWidget::markLoadFailed()
{
    m_loadFailed = true;
    m_loadTimer.stop();
}

void KFabelCommonWebWidget::showLoadErrorPage()
{
    markLoadFailed();
    KxWebViewContainer *view = webViewContainer();
    if (!view)
        return;
    // By signature, as the base class has connected it.
    disconnect(view, SIGNAL(loadFinished(bool)), this, SLOT(onLoadedFinished(bool)));
    connect(view, &KxWebViewContainer::loadFinished, this, &Widget::onErrorPageLoadedFinished,
            Qt::UniqueConnection);
    view->load(getErrorPage());
}

void KFabelCommonWebWidget::onErrorPageLoadedFinished(bool ok)
{
    if (!ok)
        return;
    connect(webViewContainer(), SIGNAL(loadFinished(bool)), SLOT(onLoadedFinished(bool)));
    disconnect(webViewContainer(), &KxWebViewContainer::loadFinished, this,
               &Widget::onErrorPageLoadedFinished);
    showWebWidget(); // Last, since a receiver of its signal may destroy this widget.
}

void KFabelCommonWebWidget::updateCookies()
{
    updateUserInfoCookie();
}

void KFabelCommonWebWidget::onQueryUserAccountInfoState()
{
    if (IKFabelUserInfo *userInfo = getFabelUserInfo())
        userInfo->addListener(getModuleName(), this, this);
}

void KFabelCommonWebWidget::onUserInfoStateChanged(const QString &state)
{
    callbackToJS("onUserInfoStateChanged", {{"state", state}});
}

void KFabelCommonWebWidget::onSkinChanged()
{
    if (jsApi())
        jsApi()->callbackToJS("onSkinChanged", {}, true);
    if (auto *skeleton = qobject_cast<KLiteSkeletonWaitingWidgetBase *>(waitingWidget()))
        skeleton->restyle();
}

void KFabelCommonWebWidget::startWindowDrag()
{
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
}
