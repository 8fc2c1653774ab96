#pragma once

#include "storelib/web/kfabelwebpageprofiler.h"

#include <kfabelbase/ikfabeluserinfo.h>
#include <tsulite/web/kxcommonwebwidget.h>

#include <QQueue>
#include <QTimer>

#include <chrono>

/// The host of a store page. Calls into the page wait until it is ready, and a page that does not
/// show itself in time gives way to the error page.
///
/// A subclass supplies the script object, through `createJsApiObject`. Whoever opens the widget may
/// set its properties "startLoadTime" and "needDownload" for the report of its first showing.
class KFabelCommonWebWidget : public tsulite::KxCommonWebWidget, private IUserInfoListener
{
    Q_OBJECT

public:
    enum WidgetKind { PlainWidget, DraggableWidget, DialogWidget };

    explicit KFabelCommonWebWidget(QWidget *parent = nullptr);

    void load(const QString &url, const QString &name,
              std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void callbackToJSNowOrQueue(const QString &function, const QString &json, bool isBase64);

    Q_INVOKABLE virtual int GetWidgetType() const { return PlainWidget; }

signals:
    void loadFinished(bool ok);

public slots:
    void showWebWidget();
    void onScriptReady();
    void onNotifyWebPerfCollect();
    void onQueryUserAccountInfoState();
    void callbackToJS(const QString &function, const QVariantMap &params);
    /// Assigns each value to the global of its key, in the page at `target`.
    static void injectJsObject(const QString &target, const QVariantMap &values);

protected:
    virtual void showLoadErrorPage();
    virtual void startWindowDrag();

    /// Script objects are known by their signals' names alone. False when it has no such signal.
    bool connectScriptSignal(const char *signal, const char *slot);

protected slots:
    void onBrowserCreated() override;
    void onBrowserException(int code) override;
    void onLoadedFinished(bool ok) override;
    virtual void updateCookies();

private slots:
    void onErrorPageLoadedFinished(bool ok);
    void onLoadedFinishedWithCode(const QUrl &url, int code) override;
    void onLoadedTimeout();
    void onSkinChanged();

private:
    void onUserInfoStateChanged(const QString &state) override;
    void flushPendingCallbacks();
    void reportFirstShow() const;
    void markLoadFailed();

    bool m_loadFailed = false;
    bool m_ready = false;
    bool m_pageShowsItself = false;
    QQueue<std::function<void()>> m_pendingCallbacks;
    QString m_name;
    qint64 m_loadStart = 0;
    QTimer m_loadTimer;
    KFabelWebPageProfiler m_profiler;
};
