#pragma once

#include <QtGlobal>

/// The module's embedded resource, which holds only ":/config/config.ini", the whitelist of script
/// methods. It is there for as long as this object lives, and not before: the resource compiler's
/// own static object would register it ahead of everything else in the module.
class EmbeddedResource
{
public:
    EmbeddedResource();
    ~EmbeddedResource();
    Q_DISABLE_COPY_MOVE(EmbeddedResource)
};
