#pragma once

#include <kfabelbase/ikfabelnetwork.h>

namespace Sketchery {

/// The session is empty only for an enterprise account.
using SessionCallback = std::function<void(const QString &session, const QByteArray &body)>;

/// Calls exactly one of the two: from the event loop, or `onFail` at once without the store base.
/// A body that is not a JSON object with the texts "accountid" and "encrypted_session", or that has
/// an empty session for a personal account, fails whatever the status said.
void requestEncryptedSession(const SessionCallback &onSuccess,
                             const IKFabelNetWork::Failure &onFail);

} // namespace Sketchery
