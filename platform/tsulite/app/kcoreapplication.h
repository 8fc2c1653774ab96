#pragma once

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

class KCefViewManager;
class KDomainMgr;
class KLoginService;
class KPluginManager;

namespace kacctoutsdk {
class KAccountSdkProxy;
}
namespace zeb {
class KAppTranslators;
}

/// Opens addresses on behalf of a page.
class KBrowsingService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void openUrlInNewWindow(const QString &url, QWidget *source, bool activate,
                                    const QVariantMap &options) = 0;
};

/// The application object of the suite's programs, and the way to their services. Any service can
/// be missing, and is from the moment it is deleted.
class KCoreApplication : public QApplication
{
    Q_OBJECT

public:
    /// The profile must be open (`zeb::profile::open`).
    KCoreApplication(int &argc, char **argv);
    ~KCoreApplication() override;

    /// Null when there is no application object, or one of another kind.
    static KCoreApplication *instance();

    zeb::KAppTranslators *translator() const;
    KDomainMgr *getDomainMgr() const;
    kacctoutsdk::KAccountSdkProxy *getAccountSDK() const;
    KLoginService *loginService() const;
    KPluginManager *getPluginMgr() const;
    KCefViewManager *getWebviewManager() const;

    virtual KBrowsingService *browsingService() const { return nullptr; }
    /// The parent for dialogs that belong to no page.
    virtual QWidget *mainWidget() const { return activeWindow(); }
    /// Opens a document of the suite. The base hands it to the desktop.
    virtual bool openDocument(const QString &path);

private:
    /// Sends `QDesktopServices` through the same checks and notes as every other launch.
    Q_INVOKABLE void openFileUrl(const QUrl &url);

    QPointer<zeb::KAppTranslators> m_translators;
    QPointer<KDomainMgr> m_domains;
    QPointer<kacctoutsdk::KAccountSdkProxy> m_accountSdk;
    QPointer<KLoginService> m_login;
    QPointer<KPluginManager> m_plugins;
    QPointer<KCefViewManager> m_views;
};

namespace tsulite {
/// Shows a file in the file manager, or opens it when `reveal` is false.
bool openFilePath(const QString &path, bool reveal);
} // namespace tsulite
