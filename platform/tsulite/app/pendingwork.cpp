#include "tsulite/app/pendingwork.h"

#include <QCoreApplication>
#include <QPointer>

namespace tsulite {
namespace {

QPointer<QObject> &owner()
{
    static QPointer<QObject> object;
    return object;
}

} // namespace

QObject *pendingWork()
{
    if (!owner())
        owner() = new QObject(QCoreApplication::instance());
    return owner();
}

void dropPendingWork()
{
    delete owner();
}

} // namespace tsulite
