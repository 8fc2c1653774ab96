#pragma once

#include <kfabelbase/ikfabelnetwork.h>
#include <kfabelcorelite/ikfabelcorelite.h>

// The template store's two modules are bound at run time. Each of these answers null when its
// module is missing, reports that, and tries again on the next call.

IKFabelCoreLite *getFabelCoreLite();
IKFabelAccountServices *getFabelAccountServices();
IKFabelNetWork *getFabelNetWork();

/// Fills `cache` with an export of the store base, unless it is filled already.
void resolveFabelBaseExport(const QString &exportName, QFunctionPointer &cache);

/// Calls an export that returns one of the store's interfaces.
template<class Interface>
Interface *callInterfaceExport(QFunctionPointer function)
{
    return function ? reinterpret_cast<Interface *(*)()>(function)() : nullptr;
}
