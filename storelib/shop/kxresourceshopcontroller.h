#pragma once

#include <QVariantMap>

class KxWebViewAsynJSObject;

/// Opens the store's resource shops: as a popup, as a task pane of the current document
/// application, or as a plug-in's page in a new tab. The "split" shops each offer one kind of
/// resource, and remember how they open.
class KxResourceShopController
{
public:
    /// With any other number stored, a split shop does not open.
    enum SplitShopMode { PopupMode = 0, TaskpaneMode = 1 };

    KxResourceShopController() = delete;

    static int splitShopMode(const QString &appId);
    static void setSplitShopMode(const QString &appId, int mode);
    static bool openSplitShop(const QString &appId, const QVariantMap &args);

    static bool isShopAvailable();
    static bool openShopApp(const QVariantMap &args);

    // Task panes belong to the document applications: the shell has none of its own.
    static bool isTaskpaneAvailable() { return false; }
    static bool openShopTaskpane(KxWebViewAsynJSObject *, const QVariantMap &) { return false; }

    /// Opens as `params["openmode"]` says. A new tab goes to the window of `caller`, if any.
    static bool openResourceShop(QVariantMap params, QString &error, QObject *caller);
    static bool isFabelPageEnabled(const QVariantMap &args, QString &openMode);

private:
    static bool openSplitShopIfRequested(const QVariantMap &args);
    static bool openTaskpaneThroughHost(const QVariantMap &params);

    // These answer an error text, which is empty for success.
    static QString openPopup(const QVariantMap &params);
    static QString runShopApp(const QVariantMap &params);
    static QString openEmbedded(const QVariantMap &params, QObject *caller);

    static bool loadPluginAndOpenPage(const QString &pluginName, const QString &pageType,
                                      const QString &query, bool moveToNext, QObject *caller);
    static void onPluginPageLoaded(const QString &pageType, const QString &query, bool moveToNext,
                                   QObject *caller);
};
