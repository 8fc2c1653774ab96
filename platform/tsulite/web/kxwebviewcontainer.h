#pragma once

#include <QIcon>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class KxScriptChannel;
class KxWebPage;
class KxWebViewAsynJSObject;
class KxWebViewContainer;
class QStackedLayout;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

/// A frame of a page. Only the main frame is reported, and null stands for it.
class KxWebViewFrame;
Q_DECLARE_OPAQUE_POINTER(KxWebViewFrame *)

class IWebViewContainerFactory
{
public:
    virtual ~IWebViewContainerFactory() = default;
    /// The view for a window that the page opens, or null to refuse it.
    virtual KxWebViewContainer *createWebViewContainer() = 0;
};

struct KxWebViewPopupPolicy
{
    bool allowPopups = false;
    bool inheritApiIntegrity = false;
    IWebViewContainerFactory *containerFactory = nullptr;
};

/// What a script object needs of the view that it serves.
class KxWebViewJsApiRunner : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    /// The widget that draws the page.
    virtual QWidget *getWebView() const = 0;
    virtual void executeJavaScript(const QString &script) = 0;
    /// Calls the function `name` on the page's `window`, in order with the answers to its calls.
    virtual void callPageFunction(const QString &name, const QString &json) = 0;

signals:
    /// The main frame has a new document.
    void documentChanged();
};

/// A Chromium view with its script channel. Requests to the named services carry the account's
/// cookie, and the page's root element has "data-skin" set to "light" or "dark".
class KxWebViewContainer : public KxWebViewJsApiRunner
{
    Q_OBJECT

public:
    enum ImplementationType { WebKit = 0, Chromium = 2 };
    enum LoadCode { Loaded = 0, LoadFailed = -1 };

    explicit KxWebViewContainer(QWidget *parent, ImplementationType type = Chromium,
                                const QString &appId = {}, int jsApiFlag = 0,
                                const QString &groupName = {});
    ~KxWebViewContainer() override;

    static QList<KxWebViewContainer *> all();

    ImplementationType getImplementationType() const;
    QString getAppID() const;
    QWidget *getWebView() const override;

    /// Native code vouches for the address: its origin may use the script object. While the
    /// account changes, the view loads it once it has moved to the next account's profile.
    void load(const QUrl &url);
    void reload();
    QUrl url() const;
    void executeJavaScript(const QString &script) override;
    void callPageFunction(const QString &name, const QString &json) override;
    /// What `ITSUJSInjector::inject` does in one view.
    void injectScript(const QString &key, const QString &script, const QUrl &target);

    /// Also turns API integrity on.
    void setJsObject(KxWebViewAsynJSObject *object);
    KxWebViewAsynJSObject *jsObject() const;

    /// Calls, answers, scripts and globals pass only to and from the main frame, and only while it
    /// is at an origin of a named service or one that `load` was given.
    void setWebViewApiIntegrity(bool on);
    void setPopupPolicy(const KxWebViewPopupPolicy &policy);
    void setContextMenuEnabled(bool enabled);
    void setZoomEnabled(bool enabled);
    /// Covers the page, until the next load, with a notice that it has stopped working.
    void showExceptionNotice();

signals:
    void loadStarted();
    void loadStart(KxWebViewFrame *frame);
    /// Not emitted for a load that a later one has replaced.
    void loadFinished(bool ok);
    /// Follows `loadFinished` with a `LoadCode`; Qt does not tell the HTTP status.
    void loadFinishedWithCode(const QUrl &url, int code);
    /// Only for a title that the page has given itself.
    void titleChanged(const QString &title);
    void faviconChange(const QList<QIcon> &icons);
    /// Set `handled`, over a direct connection, to keep the key from the page.
    void cefKeyEvent(Qt::KeyboardModifiers modifiers, int key, bool pressed, bool &handled);
    /// Mouse moves, left-button releases and key presses, as WM_ messages with their first
    /// parameter.
    void winMessage(qint64 window, uint message, quint64 parameter);
    /// The render process has ended.
    void browserException(int code);
    /// The user has dismissed the notice that `showExceptionNotice` shows.
    void closeExceptionWebPage();
    /// The page has called `window.close()`.
    void closeRequested();
    /// The factory's view has taken the window that the page opened. The receiver gives it a home.
    void popupOpened(KxWebViewContainer *popup);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class KxWebProfile;

    // The steps of an account change, which the profile takes.
    /// Leaves the document for a blank one, and lets go of `token` once its unload handlers have
    /// run.
    void leaveDocument(std::shared_ptr<void> token);
    void moveToProfile(QWebEngineProfile *profile);
    /// Loads what was asked for meanwhile, or else again what native code loaded last.
    void resumeAfterAccountChange();

    void connectPage();
    void startLoad(std::function<void()> load);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    QWebEnginePage *openPopup();
    void applySkin();
    void updateBackground();

    // Both are true to keep the event from the page.
    bool filterInput(QEvent *event);
    bool filterKey(const QKeyEvent &event);
    /// False when a receiver has destroyed this view.
    bool sendWinMessage(uint message, quint64 parameter);

    ImplementationType m_type;
    QString m_appId;
    QStackedLayout *m_stack;
    QPointer<QWebEngineView> m_view; ///< Gone early when the view outlives the web engine.
    KxWebPage *m_page;
    KxScriptChannel *m_channel;
    QWidget *m_exceptionNotice = nullptr;
    QUrl m_requestedUrl;
    std::shared_ptr<void> m_leaving;     ///< Held while the document is being left.
    std::function<void()> m_pendingLoad; ///< Asked for during an account change.
    KxWebViewPopupPolicy m_popupPolicy;
    bool m_zoomEnabled = true;
};
