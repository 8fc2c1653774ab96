#pragma once

#include <vireohost/pages/kvireopluginwidget.h>

#include <QMap>

class KVireoCloudSvrProxy;
class KVireoMainWindow;

bool isShellDarkSkin();

// Both are null without the shell's application object.
KVireoMainWindow *currentMainWindow();
KVireoCloudSvrProxy *cloudSvrProxy();

QList<KVireoMainWindow *> allMainWindows();

/// The page type of "scrivo", "tabra" or "slidra"; Invalid for any other name.
KVireoPluginWidget::WidgetType documentPageType(const QString &applicationName);
/// Hands the message to the first page of that document application. False when there is none.
bool notifyDocumentPage(KVireoPluginWidget::WidgetType type, const QMap<QString, QString> &message);
