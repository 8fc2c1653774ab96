#pragma once

#include "vireohost/browser/kvireobrowserwidgetbase.h"
#include "vireohost/pages/kvireopage.h"

/// What covers a page until its first real address has loaded.
struct KVireoLoadingPolicy
{
    QWidget *loadingWidget = nullptr; ///< The page embeds it, whatever its window flags.
    bool show = false;
};

class KVireoBrowserPageRoot : public KVireoAppPage
{
    Q_OBJECT

public:
    using KVireoAppPage::KVireoAppPage;
};

/// A page that is a browser. The browser is requested by `load` or when the page is first shown.
/// It arrives from the event loop, in `onCreateSucceeded`, which calls `setupBrowser`.
class KVireoBrowserPageBase : public KVireoBrowserPageRoot
{
    Q_OBJECT

public:
    KVireoBrowserPageBase(QWidget *parent, const QString &pageName,
                          KxWebViewContainer::ImplementationType browserType,
                          const QString &browserId, int jsApiFlag);
    ~KVireoBrowserPageBase() override;

    void load();
    /// The page takes the view of the window that opened it, whose content no `load` from
    /// `setupBrowser` replaces.
    void avoidCreatingBrowser();
    /// Sets the browser up at once, around a view that is already loading.
    void adoptView(KxWebViewContainer *container);
    /// Null before it has arrived and after it is gone.
    KVireoBrowserWidgetBase *browserWidget() const;

protected:
    virtual void setupBrowser(KVireoBrowserWidgetBase *browser);
    virtual void createJsApi(KxWebViewContainer *container, QObject **api);
    virtual QString defaultUrl() const;

    void showEvent(QShowEvent *event) override;

    /// Changes nothing here: every view carries the account's current cookie anyway.
    void setNeedUpdateCookies(bool need);
    void setLoadingPolicy(const KVireoLoadingPolicy &policy);

protected slots:
    virtual void onWebviewCreated(KxWebViewContainer *container);
    /// The document's title, once the page has one of its own.
    virtual void onTitleChanged(const QString &title);
    virtual void onCreateSucceeded(KVireoBrowserWidgetBase *browser);

private:
    KVireoBrowserWidgetBase *createBrowser();
    void removeCover();

    KxWebViewContainer::ImplementationType m_browserType;
    QString m_browserId;
    int m_jsApiFlag;
    QGridLayout *m_layout;
    bool m_needsBrowser = true;
    bool m_hasAdoptedView = false;
    QPointer<KVireoBrowserWidgetBase> m_browser;
    QPointer<QWidget> m_cover;
};
