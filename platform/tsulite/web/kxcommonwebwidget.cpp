#include "tsulite/web/kxcommonwebwidget.h"

#include "tsulite/script/kxcommonjsapi.h"
#include "tsulite/web/kxwebprofile.h"

#include <windows.h>

#include <QGuiApplication>
#include <QLabel>
#include <QStackedLayout>

namespace tsulite {

KxCommonWebWidget::KxCommonWebWidget(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
}

void KxCommonWebWidget::init(const QString &url, const QString &name, bool showWaitingWidget,
                             int jsApiFlag)
{
    m_pageUrl = url;
    if (!m_container)
        createBrowser(name, jsApiFlag);
    if (showWaitingWidget && !m_waitingWidget) {
        m_waitingWidget = createWaitingWidget();
        if (m_waitingWidget)
            m_stack->addWidget(m_waitingWidget);
    }
    m_stack->setCurrentWidget(showWaitingWidget && m_waitingWidget ? waitingWidget() : m_container);
    m_container->load(url);
}

void KxCommonWebWidget::createBrowser(const QString &name, int jsApiFlag)
{
    m_container = new KxWebViewContainer(this, KxWebViewContainer::Chromium, name, jsApiFlag);
    m_container->setContextMenuEnabled(false);
    m_container->setZoomEnabled(false);
    m_container->setJsObject(createJsApiObject(m_container));
    m_stack->addWidget(m_container);

    // By signature, so that a subclass can undo and redo these connections in the same way.
    connect(m_container, SIGNAL(loadFinished(bool)), SLOT(onLoadedFinished(bool)));
    connect(m_container, SIGNAL(loadFinishedWithCode(QUrl, int)),
            SLOT(onLoadedFinishedWithCode(QUrl, int)));
    connect(m_container, SIGNAL(browserException(int)), SLOT(onBrowserException(int)));
    connect(m_container, &KxWebViewContainer::winMessage, this,
            &KxCommonWebWidget::onWebViewWinMessage);
    connect(m_container, &KxWebViewContainer::winMessage, this,
            [this](qint64, uint message, quint64 key) {
                if (message == WM_KEYDOWN)
                    onKeyBoardEvent(int(key), QGuiApplication::keyboardModifiers(), int(message));
            });
    onBrowserCreated();
}

KxWebViewContainer *KxCommonWebWidget::webViewContainer() const
{
    return m_container;
}

KxCommonJsApi *KxCommonWebWidget::jsApi() const
{
    return m_container ? qobject_cast<KxCommonJsApi *>(m_container->jsObject()) : nullptr;
}

QString KxCommonWebWidget::pageUrl() const
{
    return m_pageUrl;
}

KxCommonJsApi *KxCommonWebWidget::createJsApiObject(KxWebViewJsApiRunner *runner)
{
    return new KxCommonJsApi(runner);
}

QWidget *KxCommonWebWidget::createWaitingWidget()
{
    auto *label = new QLabel(tr("Loading…"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void KxCommonWebWidget::onWebViewWinMessage(qint64, uint, quint64) {}

void KxCommonWebWidget::onKeyBoardEvent(int, int, int) {}

QWidget *KxCommonWebWidget::waitingWidget() const
{
    return m_waitingWidget;
}

QUrl KxCommonWebWidget::getErrorPage()
{
    return QUrl("qrc:/tsulite/error.html");
}

void KxCommonWebWidget::updateUserInfoCookie()
{
    KxWebProfile::instance()->updateAccountCookies();
}

void KxCommonWebWidget::showExceptionClose()
{
    if (!m_container)
        return;
    m_container->showExceptionNotice();
    m_stack->setCurrentWidget(m_container);
}

void KxCommonWebWidget::onBrowserCreated() {}

void KxCommonWebWidget::onLoadedFinished(bool)
{
    m_stack->setCurrentWidget(m_container);
}

void KxCommonWebWidget::onLoadedFinishedWithCode(const QUrl &, int) {}

void KxCommonWebWidget::onBrowserException(int)
{
    showExceptionClose();
}

} // namespace tsulite
