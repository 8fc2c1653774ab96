/*
 * Looks up the export folder in the settings and falls back to the desktop.
 */
#include "core/services/exportfolders.h"

#include "core/services/reporting.h"

#include <zeb/product.h>

#include <QSettings>
#include <QStandardPaths>

QString exportFolder(const QString &type)
{
    QString folder;
    if (type == "flow" || type == "mind") {
        const QSettings settings(zeb::organization(), zeb::productName());
        folder = settings.value(QString("6.0/plugins/%1/%2").arg(kModuleTag, type)).toString();
    }
    // A key that was never set reads as empty, and a stored "NotExist" counts the same.
    if (folder.isEmpty() || folder == "NotExist")
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return folder;
}
