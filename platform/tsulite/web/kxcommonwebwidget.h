#pragma once

#include "tsulite/web/kxwebviewcontainer.h"

namespace tsulite {

class KxCommonJsApi;

/// A web view with its script object, stacked behind a waiting widget. The layout is a
/// `QStackedLayout` that holds the container; making the container current shows the page.
class KxCommonWebWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KxCommonWebWidget(QWidget *parent = nullptr);

    /// Builds the view and its script object, calls `onBrowserCreated` and starts loading.
    void init(const QString &url, const QString &name, bool showWaitingWidget, int jsApiFlag);

    /// Null before `init`.
    KxWebViewContainer *webViewContainer() const;
    KxCommonJsApi *jsApi() const;
    QString pageUrl() const;

protected:
    virtual KxCommonJsApi *createJsApiObject(KxWebViewJsApiRunner *runner);
    /// The result becomes a child of this widget.
    virtual QWidget *createWaitingWidget();
    virtual void onWebViewWinMessage(qint64 window, uint message, quint64 parameter);
    /// A key press: its virtual-key code, its Qt modifiers and its window message.
    virtual void onKeyBoardEvent(int key, int modifiers, int message);

    QWidget *waitingWidget() const;
    /// The address of the kit's own error page, which needs no network.
    static QUrl getErrorPage();
    /// Brings the browser's cookies in line with the account.
    void updateUserInfoCookie();
    /// Replaces the page with a notice and a button that emits `closeExceptionWebPage`.
    void showExceptionClose();

protected slots:
    // `init` connects these to the container's signals by signature.
    virtual void onBrowserCreated();
    virtual void onLoadedFinished(bool ok);
    virtual void onLoadedFinishedWithCode(const QUrl &url, int code);
    virtual void onBrowserException(int code);

private:
    void createBrowser(const QString &name, int jsApiFlag);

    QStackedLayout *m_stack;
    KxWebViewContainer *m_container = nullptr;
    QPointer<QWidget> m_waitingWidget;
    QString m_pageUrl;
};

} // namespace tsulite
