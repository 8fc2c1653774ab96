#include "mindtoppt/kmindconvertpptwebview.h"

#include "core/services/kfunctionsingleslot.h"
#include "mindtoppt/kmindconvertpptdlg.h"
#include "mindtoppt/kmindconvertpptjsapi.h"
#include "mindtoppt/kwaitingwidget.h"

#include <tsulite/lite/klitestyle.h>
#include <windows.h>

#include <QStackedLayout>

using namespace std::chrono_literals;

namespace {

constexpr auto kLongestWaitForPage = 5000ms;

bool isModifierHeld()
{
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

} // namespace

KMindConvertPptWebView::KMindConvertPptWebView(KMindConvertPptDlg *dialog, MindMapIdentity mindMap)
    : KxCommonWebWidget(dialog)
    , m_dialog(dialog)
    , m_mindMap(std::move(mindMap))
{
}

tsulite::KxCommonJsApi *KMindConvertPptWebView::createJsApiObject(KxWebViewJsApiRunner *runner)
{
    using Api = KMindConvertPptJsApi;
    auto *api = new Api(runner, m_dialog, m_mindMap);
    connect(api, qOverload<>(&Api::closeDialog), this, &KMindConvertPptWebView::closeDialog);
    connect(api, &Api::setDragDialog, this, &KMindConvertPptWebView::setDragDialog);
    connect(api, &Api::webLoadedFinished, this, &KMindConvertPptWebView::showWebWidget);
    if (m_dialog)
        connect(api, &Api::sigOpenOfficeFile, m_dialog, &KMindConvertPptDlg::sigOpenOfficeFile,
                Qt::UniqueConnection);
    return api;
}

void KMindConvertPptWebView::onBrowserCreated()
{
    // Readiness belongs to a document: one that the page navigates to has not said it yet, and
    // may not know the close button's event at all.
    if (KxWebViewContainer *view = webViewContainer())
        connect(view, &KxWebViewContainer::documentChanged, this, [this] { m_pageReady = false; });
}

QWidget *KMindConvertPptWebView::createWaitingWidget()
{
    return new KWaitingWidget(KLiteStyle::dpiScaledSize(80, 88));
}

void KMindConvertPptWebView::onLoadedFinished(bool ok)
{
    KxWebViewContainer *view = webViewContainer();
    if (!ok && view) {
        // An error page cannot answer the close button.
        m_pageReady = false;
        m_showsErrorPage = true;
        view->load(getErrorPage());
    } else if (ok && m_showsErrorPage) {
        showWebWidget();
    } else {
        singleShot(kLongestWaitForPage, [self = QPointer(this)] {
            if (self)
                self->showWebWidget();
        });
        if (view && m_dialog)
            connect(view, &KxWebViewContainer::closeExceptionWebPage, m_dialog, &QWidget::close,
                    Qt::UniqueConnection);
    }
}

void KMindConvertPptWebView::onBrowserException(int /*code*/)
{
    m_pageReady = false;
    showExceptionClose();
}

void KMindConvertPptWebView::showWebWidget()
{
    if (qobject_cast<KMindConvertPptJsApi *>(sender()))
        m_pageReady = true;
    updateUserInfoCookie();
    if (auto *stack = qobject_cast<QStackedLayout *>(layout()); stack && webViewContainer())
        stack->setCurrentWidget(webViewContainer());
    emit afterWebWidgetShow();
}

void KMindConvertPptWebView::requestClose()
{
    if (m_pageReady && jsApi())
        jsApi()->callbackToJS("closeWindowBtnClicked", {}, true);
    else
        emit closeDialog();
}

void KMindConvertPptWebView::onWebViewWinMessage(qint64 /*window*/, uint message, quint64 parameter)
{
    if (message == WM_LBUTTONUP)
        emit setDragDialog(false);
    else if (message == WM_MOUSEMOVE)
        emit mouseMoveDialog();
    else if (message == WM_KEYDOWN && parameter == VK_ESCAPE && !isModifierHeld())
        emit closeDialog();
}
