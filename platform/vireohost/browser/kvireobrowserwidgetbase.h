#pragma once

#include <tsulite/web/kxwebviewcontainer.h>

#include <QPointer>

#include <memory>

class KVireoBrowserPageBase;
class KVireoBrowserWidgetBase;
class QGridLayout;
class QLineEdit;
class QProgressBar;

class IVireoBrowserPageFactory
{
public:
    virtual KVireoBrowserPageBase *create() = 0;

protected:
    ~IVireoBrowserPageFactory() = default;
};

/// Who builds the pages for the windows that a browser's content opens.
struct KVireoBrowserCreateInfo
{
    QString browserId;
    KxWebViewContainer::ImplementationType browserType = KxWebViewContainer::Chromium;
    IVireoBrowserPageFactory *pageFactory = nullptr;
};

/// The shell's browser. Its view is built by the first `load`, or from the event loop for a
/// start-up address, so that its owner can connect first: `webviewCreated`, then `creatingApi`.
class KVireoBrowserWidgetBase : public QWidget
{
    Q_OBJECT

public:
    /// Both are on at first.
    enum Option { ContextMenu = 32, Zoom = 8192 };

    KVireoBrowserWidgetBase(QWidget *parent, KxWebViewContainer::ImplementationType browserType,
                            QString browserId, int jsApiFlag);
    ~KVireoBrowserWidgetBase() override;

    void load(const QString &url);
    void setStartupUrl(const QString &url);
    void reload();
    QString currentUrl() const;
    KxWebViewContainer *currentContainer() const;

    void setOption(Option option, bool on);
    void setAddressBarVisible(bool visible);
    void setProgressBarVisible(bool visible);
    /// Whether the view takes the keyboard focus when its tab becomes active.
    void setFocusOnActivation(bool on);
    void setCreateInfo(const KVireoBrowserCreateInfo &info);

    void notifySubPageActived();
    /// Calls the page function "onMenuItemTriggered" with {"id": id}.
    void runMenuItem(const QString &id);

signals:
    void webviewCreated(KxWebViewContainer *container);
    /// A receiver may supply the script object. Without one the page gets none.
    void creatingApi(KxWebViewContainer *container, QObject **api);
    void loadStart(KxWebViewFrame *frame);
    void loadFinished(bool ok);
    void titleChanged(const QString &title);
    void faviconChange(const QList<QIcon> &icons);
    void cefKeyEvent(Qt::KeyboardModifiers modifiers, int key, bool pressed, bool &handled);
    /// The page asks to be closed, through `window.close()` or `closeDialog`.
    void closeBrowserPage(const QString &url);

private:
    friend class KVireoBrowserPageBase;

    QWidget *createAddressBar();
    void setContainer(KxWebViewContainer *container);
    void connectContainer();
    void applyOptions();
    void onLoadFinished(bool ok);
    void openPopupAsPage(KxWebViewContainer *popup);

    KxWebViewContainer::ImplementationType m_browserType;
    QString m_browserId;
    int m_jsApiFlag;
    KVireoBrowserCreateInfo m_createInfo;
    int m_options = ContextMenu | Zoom;
    bool m_showsProgress = true;
    bool m_focusOnActivation = false;
    bool m_ignoresLoads = false;

    QGridLayout *m_layout;
    QLineEdit *m_address;
    QWidget *m_addressBar;
    QProgressBar *m_progress;
    QPointer<KxWebViewContainer> m_container;
};

/// Whoever asks for a browser. It is no QObject, so that a widget can be one as well.
class KVireoBrowserCreator
{
public:
    class Notifier;

    KVireoBrowserCreator();
    virtual ~KVireoBrowserCreator();

    Notifier *creatorNotifier() const;

private:
    std::unique_ptr<Notifier> m_notifier;
};

class KVireoBrowserCreator::Notifier : public QObject
{
    Q_OBJECT

signals:
    void createSucceeded(KVireoBrowserWidgetBase *browser);
};

/// Builds a browser on `parent` from the event loop, and tells the creator.
void CreateVireoBrowserWidget(QWidget *parent, KVireoBrowserCreator *creator,
                              KxWebViewContainer::ImplementationType browserType,
                              const QString &browserId, const QString &pageName, int jsApiFlag);
