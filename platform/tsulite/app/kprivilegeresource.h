#pragma once

#include <QVariantMap>

/// The membership offers, which are a product of their own.
class KPrivilegeResource
{
public:
    /// Fetches the offer for a user whose quota has run out. Noted in "logs/shell.jsonl".
    static void getInsufficientOstrelConfig(const QString &channelCode, const QString &from,
                                            const QVariantMap &extraData, bool noCache, int timeOut,
                                            const QVariantMap &options, bool async);
};
