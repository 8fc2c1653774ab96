#pragma once

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/lite/kskin.h>

class KVireoCloudSvrProxy;
class KVireoMainWindow;
class KVireoProcessHost;

class KVireoSkin : public KSkin
{
    Q_OBJECT

public:
    using KSkin::KSkin;
};

/// The shell's application object. It starts without a window.
class KVireoApplication : public KCoreApplication
{
    Q_OBJECT

public:
    KVireoApplication(int &argc, char **argv);
    ~KVireoApplication() override;

    /// Null when there is no application object, or one of another kind.
    static KVireoApplication *instance();

    KVireoSkin *vireoSkin() const;
    KVireoCloudSvrProxy *cloudSvrProxy() const;
    KVireoProcessHost *processHost() const;
    /// Has the slot `on_processHost_vireoRunApp(QString appId, QString entry, QString context)`.
    QObject *vireoAppRunner() const;

    /// In the order of their creation.
    QList<KVireoMainWindow *> mainWindows() const;
    /// The one that was active last, or else the first.
    KVireoMainWindow *currentMainWindow() const;
    /// The window among the object's ancestors, or null.
    static KVireoMainWindow *findRelativeVireoMainWindow(const QObject *object);

    /// Closes all pages without asking. What they start on closing can still finish.
    void closePagesWithoutAsking();
    /// Closes and destroys all pages and windows without asking, and drops the pending work and
    /// deferred deletions that could still hold an add-on's code. After it, add-ons may be
    /// unloaded.
    void closeAllPages();

    KBrowsingService *browsingService() const override;
    QWidget *mainWidget() const override;
    bool openDocument(const QString &path) override;

private:
    friend class KVireoMainWindow;

    QPointer<KVireoSkin> m_skin;
    QPointer<KVireoCloudSvrProxy> m_cloudService;
    QPointer<KBrowsingService> m_browsingService;
    QPointer<KVireoProcessHost> m_processHost;
    QPointer<QObject> m_appRunner;
    // The windows keep these two up to date.
    QList<KVireoMainWindow *> m_windows;
    KVireoMainWindow *m_activeWindow = nullptr;
};
