#include "tsulite/cefview/kcefviewwidget.h"

#include "tsulite/lite/kliteshadowborder.h"
#include "tsulite/lite/klitestyle.h"
#include "tsulite/web/kxwebviewcontainer.h"

#include <zeb/pluginconfig.h>

#include <QKeyEvent>
#include <QLibrary>
#include <QStackedLayout>

KCefViewWidget::KCefViewWidget(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
}

void KCefViewWidget::setGroupName(const QString &name)
{
    m_params.groupName = name;
}

void KCefViewWidget::init(const KWebviewParams &params)
{
    m_params = params;
    if (m_view)
        return;
    createView();
    if (params.awaitingInstallation)
        showLoadingWidget();
    else if (!params.url.isEmpty())
        reload(params.url, params.groupName);
}

void KCefViewWidget::createView()
{
    m_view = new KxWebViewContainer(this);
    m_view->setContextMenuEnabled(m_params.contextMenu);
    m_view->setWebViewApiIntegrity(true);
    m_stack->addWidget(m_view);
    if (m_params.shadowBorder)
        (new KLiteShadowBorder(this, this, false, 10))->setRadius(KLiteStyle::dpiScaled(4));

    connect(m_view, &KxWebViewContainer::loadFinished, this, [this] {
        m_stack->setCurrentWidget(m_view);
        takeFocus();
    });
    connect(m_view, &KxWebViewContainer::browserException, m_view,
            &KxWebViewContainer::showExceptionNotice);
    connect(m_view, &KxWebViewContainer::closeExceptionWebPage, this, &KCefViewWidget::onClosePage);
    connect(m_view, &KxWebViewContainer::closeRequested, this, &KCefViewWidget::onClosePage);
    connect(m_view, &KxWebViewContainer::cefKeyEvent, this,
            [this](Qt::KeyboardModifiers, int key, bool pressed, bool &handled) {
                handled = pressed && key == Qt::Key_Escape && m_params.closeOnEscape;
                if (handled)
                    onClosePage();
            });
}

void KCefViewWidget::reload(const QString &url, const QString &groupName)
{
    if (!m_view)
        return;
    setGroupName(groupName);
    if (m_params.usePluginScriptObject && !m_view->jsObject()) {
        QLibrary *plugin = zeb::loadPluginModule(groupName, {});
        if (const QFunctionPointer create =
                plugin ? plugin->resolve("CreateScriptObject") : nullptr)
            m_view->setJsObject(reinterpret_cast<CreateScriptObjectFunction>(create)(m_view));
    }
    showLoadingWidget();
    m_view->load(url);
}

void KCefViewWidget::showLoadingWidget()
{
    QWidget *widget = m_params.showLoadingWidget ? createLoadingWidget() : nullptr;
    if (!widget)
        return;
    if (m_stack->indexOf(widget) < 0)
        m_stack->addWidget(widget);
    m_stack->setCurrentWidget(widget);
}

void KCefViewWidget::takeFocus()
{
    activateWindow();
    if (m_view && m_stack->currentWidget() == m_view)
        m_view->setFocus();
}

void KCefViewWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_params.closeOnEscape)
        onClosePage();
    else
        QWidget::keyPressEvent(event);
}
