#include "tsulite/app/kdcinfoc.h"

#include "tsulite/app/jsonhelper.h"

#include <zeb/product.h>
#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QCoreApplication>
#include <QUuid>

KDcInfoC::KDcInfoC(QObject *parent)
    : QObject(parent)
{
}

KDcInfoC *KDcInfoC::instance()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app ? app->findChild<KDcInfoC *>({}, Qt::FindDirectChildrenOnly) : nullptr;
}

void KDcInfoC::postGeneralEvent(const QString &name, const QHash<QString, QString> &params,
                                int /*category*/, int /*level*/, double /*probability*/,
                                bool /*immediately*/)
{
    zeb::profile::appendRecord("events.jsonl",
                               {{"name", name}, {"params", JsonHelper::toVariantMap(params)}});
}

bool KDcInfoCDetail::isFirebasePlatform()
{
    return zeb::zcap::support("FirebasePlatform");
}

QString KDcInfoCDetail::getVersion()
{
    return zeb::info::version();
}

QString KDcInfoCDetail::getMC()
{
    return zeb::product::distribNumber();
}

QString KDcInfoCDetail::getHdid()
{
    zeb::KProfileSettings device("device.ini");
    if (!device.contains("device/hdid"))
        device.setValue("device/hdid", QUuid::createUuid().toString(QUuid::Id128));
    return device.text("device/hdid");
}
