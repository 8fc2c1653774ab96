/*
 * Registers the compiled resource with Qt on construction and unregisters the same data on
 * destruction.
 */
#include "resources/embeddedresource.h"

#include <QResource>

/// The compiled resource, generated from "whitelist.qrc".
extern const uchar kWhitelistResource[];

EmbeddedResource::EmbeddedResource()
{
    QResource::registerResource(kWhitelistResource);
}

EmbeddedResource::~EmbeddedResource()
{
    QResource::unregisterResource(kWhitelistResource);
}
