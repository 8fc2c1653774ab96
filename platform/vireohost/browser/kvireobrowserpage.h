#pragma once

#include "vireohost/browser/kvireobrowserpagebase.h"

/// The shell's page for any web address, which is its open parameter. Only an address of a named
/// service gets the script object.
class KVireoBrowserPage : public KVireoBrowserPageBase, public IWebViewContainerFactory
{
    Q_OBJECT

public:
    explicit KVireoBrowserPage(QWidget *parent);

    WidgetType widgetType() const override { return Browser; }
    QString pageTitle() const override;
    void parseOpenParam(const QString &text) override;
    KxWebViewContainer *createWebViewContainer() override;

protected:
    void setupBrowser(KVireoBrowserWidgetBase *browser) override;
    void createJsApi(KxWebViewContainer *container, QObject **api) override;
    QString defaultUrl() const override;
    void onWebviewCreated(KxWebViewContainer *container) override;

private:
    QString m_url;
};
