#include "mindtoppt/kmindconvertpptdlg.h"

#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "core/services/serviceurls.h"
#include "mindtoppt/kmindconvertpptwebview.h"

#include <tsulite/lite/kliteshadowborder.h>
#include <tsulite/lite/klitestyle.h>
#include <windows.h>
#include <zeb/settings.h>

#include <QPainter>
#include <QPushButton>

namespace {

bool isLeftButtonDown()
{
    return GetKeyState(VK_LBUTTON) < 0;
}

QString closeButtonStyle()
{
    const QString style = "QPushButton{border-image: url(%1);}\t"
                          "QPushButton:hover{border-image: url(%2);}\t"
                          "QPushButton:pressed{border-image: url(%3);}";
    // Other modules that build this dialog in have icons of their own.
    if (getModuleName().compare(kModuleTag, Qt::CaseInsensitive) != 0)
        return style.arg(":/sketchery_close_m_16.svg", ":/sketchery_close_m_16_hover.svg",
                         ":/sketchery_close_m_16_click.svg");
    return style.arg(":/kvireosketchery/icon/mindconvertpptdlg_close_normal.png",
                     ":/kvireosketchery/icon/mindconvertpptdlg_close_hover.png",
                     ":/kvireosketchery/icon/mindconvertpptdlg_close_down.png");
}

} // namespace

KMindConvertPptDlg::KMindConvertPptDlg(QWidget *parent, const QString &encryptedSession,
                                       const QString &fileId, const QString &groupId,
                                       const QString &parentId, const QString &fileName)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_webView(
          new KMindConvertPptWebView(this, {encryptedSession, fileId, groupId, parentId, fileName}))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowModal);
    resize(KLiteStyle::dpiScaledSize(900, 580));
    // A window that moves just as it appears can be left with a wrong idea of where it is, and
    // would jump when it is dragged.
    adjustPosition(parent);
    m_webView->setGeometry(rect());
    addCloseButton();

    using View = KMindConvertPptWebView;
    connect(m_webView, &View::closeDialog, this, &QWidget::close);
    connect(m_webView, &View::mouseMoveDialog, this, &KMindConvertPptDlg::onMouseMoveDialog);
    connect(m_webView, &View::setDragDialog, this, &KMindConvertPptDlg::onSetDragDialog);
    connect(m_webView, &View::afterWebWidgetShow, this, &KMindConvertPptDlg::onAfterWebViewShow);

    constexpr int kShadowWidth = 10;
    (new KLiteShadowBorder(this, this, false, kShadowWidth))->setRadius(KLiteStyle::dpiScaled(4));
}

void KMindConvertPptDlg::addCloseButton()
{
    // Only a native window can lie over the browser's.
    m_closeButtonHolder = new QWidget(this, Qt::SubWindow | Qt::FramelessWindowHint);
    m_closeButtonHolder->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_closeButtonHolder->setAttribute(Qt::WA_NativeWindow);
    m_closeButtonHolder->setGeometry(KLiteStyle::dpiScaledRect(860, 19, 16, 16));

    auto *button = new QPushButton(m_closeButtonHolder);
    button->setGeometry(KLiteStyle::dpiScaledRect(0, 0, 16, 16));
    button->setAttribute(Qt::WA_TranslucentBackground);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setStyleSheet(closeButtonStyle());
    connect(button, &QPushButton::clicked, this, &KMindConvertPptDlg::onCloseBtnClicked);
}

QString KMindConvertPptDlg::convertPageUrl()
{
    VCFGPluginsSettings settings(false);
    settings.beginGroup(getModuleName() + "/MindConvertPpt");
    const QString debugUrl =
        settings.value("debug").toBool() ? settings.value("url").toString() : QString();
    return debugUrl.isEmpty() ? serviceDomainUrl("fabelclientweb") + "/mindline-to-ppt/v1/"
                              : debugUrl;
}

void KMindConvertPptDlg::loadConvertPage()
{
    m_webView->init(convertPageUrl(), "kmind_convert_ppt", true, 0);
}

void KMindConvertPptDlg::paintEvent(QPaintEvent * /*event*/)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

void KMindConvertPptDlg::onSetDragDialog(bool on)
{
    m_dragging = on && isLeftButtonDown();
    m_lastCursorPosition = QCursor::pos();
}

void KMindConvertPptDlg::onMouseMoveDialog()
{
    if (!isLeftButtonDown())
        return;
    const QPoint cursor = QCursor::pos();
    if (m_dragging)
        move(pos() + cursor - m_lastCursorPosition);
    m_lastCursorPosition = cursor;
}

void KMindConvertPptDlg::onAfterWebViewShow()
{
    m_closeButtonHolder->raise();
}

void KMindConvertPptDlg::onCloseBtnClicked()
{
    m_webView->requestClose();
}
