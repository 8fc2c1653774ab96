#pragma once

#include <kfabelbase/ikfabelnetwork.h>

namespace Sketchery {

/// The session is empty when the answer holds none.
using SessionCallback = std::function<void(const QString &session, const QByteArray &body)>;

/// Calls exactly one of the two: from the event loop, or `onFail` at once without the store base.
/// A body that is not a JSON object, an empty one included, fails whatever the status said.
void requestEncryptedSession(const SessionCallback &onSuccess,
                             const IKFabelNetWork::Failure &onFail);

} // namespace Sketchery
