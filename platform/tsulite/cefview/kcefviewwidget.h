#pragma once

#include <QWidget>

class KxWebViewAsynJSObject;
class KxWebViewContainer;
class KxWebViewJsApiRunner;
class QStackedLayout;

struct KWebviewParams
{
    QString url;
    QString groupName;
    bool showLoadingWidget = false;
    bool usePluginScriptObject = false;
    bool contextMenu = true;
    bool closeOnEscape = false;
    bool shadowBorder = false;
    /// The plug-in is still being installed, so its page will come through `reload`.
    bool awaitingInstallation = false;
};

/// The export "CreateScriptObject" of a plug-in that has pages.
using CreateScriptObjectFunction = KxWebViewAsynJSObject *(*)(KxWebViewJsApiRunner *runner);

/// A window that shows a page of a plug-in, whose name is the view's group name.
class KCefViewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KCefViewWidget(QWidget *parent);

    void setGroupName(const QString &name);
    /// Only the first call builds the view and loads the address.
    void init(const KWebviewParams &params);
    void reload(const QString &url, const QString &groupName);
    void takeFocus();

protected:
    /// The page, or the user, wants the window closed.
    virtual void onClosePage() = 0;
    virtual QWidget *createLoadingWidget() = 0;

    void keyPressEvent(QKeyEvent *event) override;

private:
    void createView();
    void showLoadingWidget();

    KWebviewParams m_params;
    QStackedLayout *m_stack;
    KxWebViewContainer *m_view = nullptr;
};
