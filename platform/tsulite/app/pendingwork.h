#pragma once

class QObject;

namespace tsulite {

/// The parent of every transfer and timer that holds a callable of an add-on.
QObject *pendingWork();

/// Destroys that work with its callables. The host must do so before it unloads an add-on.
void dropPendingWork();

} // namespace tsulite
