#include "tsulite/web/browsing.h"

#include "tsulite/app/kcoreapplication.h"

#include <zeb/guardlet.h>

bool tsulite::openInBrowser(const QString &url, QWidget *source)
{
    const KCoreApplication *app = KCoreApplication::instance();
    if (!app || !app->browsingService() || !zeb::guardlet::KProcess::checkUrl(url))
        return false;
    app->browsingService()->openUrlInNewWindow(url, source, true, {});
    return true;
}
