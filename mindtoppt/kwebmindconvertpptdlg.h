#pragma once

#include <tsulite/cefview/kcefviewwidget.h>

#include <QVariantMap>

class KMindWaitingWidget;

/// The window around the conversion page that a plug-in brings along. The plug-in is installed when
/// it is first needed. The window deletes itself when it is closed.
class KWebMindConvertPptDlg : public KCefViewWidget
{
    Q_OBJECT

public:
    /// Each entry of `pageGlobals` is assigned in the page.
    KWebMindConvertPptDlg(QWidget *parent, QString pluginName, QString pageName,
                          QVariantMap pageGlobals);

public slots:
    void loadEntryUrl();

protected:
    void showEvent(QShowEvent *event) override;
    QWidget *createLoadingWidget() override;

private slots:
    void onClosePage() override;

private:
    /// False when the page is not on the disk.
    static bool resolveEntryUrl(const QString &pluginName, const QString &pageName, QString &url);
    bool findEntry();
    void start();
    void requestInstallation();
    void initView();
    void reloadEntry();
    void placeOverParent();
    void forgetSession();
    void setGlobal(const QString &key, const QString &value);

    QString m_pluginName;
    QString m_entryUrl;
    bool m_installationRequested = false;
    bool m_started = false;
    QString m_pageName;
    QVariantMap m_pageGlobals;
    KWebviewParams m_viewParams;
    KMindWaitingWidget *m_loadingWidget = nullptr;
};
