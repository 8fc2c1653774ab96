#pragma once

#include "mindtoppt/mindmapidentity.h"

#include <tsulite/web/kxcommonwebwidget.h>

#include <QPointer>

class KMindConvertPptDlg;

/// The online conversion page inside the native dialog.
class KMindConvertPptWebView : public tsulite::KxCommonWebWidget
{
    Q_OBJECT

public:
    KMindConvertPptWebView(KMindConvertPptDlg *dialog, MindMapIdentity mindMap);

    /// A page that is ready decides for itself; otherwise this emits `closeDialog`.
    void requestClose();

signals:
    void closeDialog();
    void mouseMoveDialog();
    void setDragDialog(bool on);
    void afterWebWidgetShow();

protected:
    tsulite::KxCommonJsApi *createJsApiObject(KxWebViewJsApiRunner *runner) override;
    QWidget *createWaitingWidget() override;
    void onWebViewWinMessage(qint64 window, uint message, quint64 parameter) override;

protected slots:
    void onBrowserCreated() override;
    void onBrowserException(int code) override;

private slots:
    void onLoadedFinished(bool ok) override;
    void showWebWidget();

private:
    bool m_showsErrorPage = false;
    bool m_pageReady = false; ///< The page on view has said so itself.
    QPointer<KMindConvertPptDlg> m_dialog;
    MindMapIdentity m_mindMap;
};
