#pragma once

#include <kfabelbase/ikfabelnetwork.h>

namespace Sketchery {

/// The session is empty when the answer holds none.
using SessionCallback = std::function<void(const QString &session, const QByteArray &body)>;

/// Calls exactly one of the two: from the event loop, or `onFail` at once without the store base.
void requestEncryptedSession(const SessionCallback &onSuccess,
                             const IKFabelNetWork::Failure &onFail);

} // namespace Sketchery
