#pragma once

#include <tsulite/script/kxwebviewjsapihandler.h>

/// The "fabel.util" script methods: the store's plug-in pages, and desktop shortcuts.
class KFabelJsUtilHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT

public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

public slots:
    /// Reports to the page functions "pluginloadProgress", "pluginloadComplete" and
    /// "pluginloadFailed".
    void openVireoPluginPage(KxWebViewJSContext &context);
    virtual void creatDesktopShortCut(KxWebViewJSContext &context);
    virtual void resolveDesktopShortCut(KxWebViewJSContext &context);
    virtual void deleteDesktopShortCut(KxWebViewJSContext &context);
    void getPluginFeatureList(KxWebViewJSContext &context);

private:
    struct PageRequest
    {
        QString pluginName;
        QString pageType;
        QString query;
        bool moveToNext = false;
    };

    /// Answers an error for the first of these arguments that is empty. True when there is none.
    static bool requireArguments(KxWebViewJSContext &context, const QStringList &keys);

    void loadPluginAndOpenPage(const PageRequest &request);
    void onPluginLoadProgress(const QString &pluginName, double fraction);
    void onPluginLoaded(const PageRequest &request, bool ok);
};
