#pragma once

#include "tsulite/web/scriptcore.h"

#include <QHash>
#include <QWebEngineUrlSchemeHandler>

/// Serves the plug-ins' own pages as "vireolocal://suite/addons/<name>/...".
class KxLocalUrlHandler : public QWebEngineUrlSchemeHandler, public IKJSLocalUrlConfigMgr
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    /// Chromium learns its schemes once, before the application object is made.
    static void registerScheme();

    void addMapping(const QString &name, const QString &directory) override;
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    /// Empty unless the address leads to a file inside a mapped folder.
    QString fileFor(const QUrl &url) const;

    QHash<QString, QString> m_directories;
};
