#pragma once

#include <QVariantMap>

class KVireoPage;

// A store plug-in's page opens in two steps, once the plug-in is loaded: `addPluginPage`, then
// `showPluginPage`. The caller is the object that asked for the page, and may be null.

/// "key=value&key=value" in the order of the keys. The plug-ins' pages expect it unescaped.
QString buildPageQuery(const QVariantMap &params);

/// The nearest page among the object and its ancestors, or null.
KVireoPage *hostingPage(QObject *object);

/// Adds a page, as yet without a tab, to the caller's window or else to the current one. Null for
/// an unknown page type, and when there is no window.
KVireoPage *addPluginPage(const QString &pageType, const QString &query, const QObject *caller);

/// Makes the page current and gives it its tab, which `moveToNext` puts right after the caller's.
void showPluginPage(KVireoPage *page, QObject *caller, bool moveToNext);
