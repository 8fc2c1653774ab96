#pragma once

#include "online/router.h"

namespace online {

inline constexpr qint64 kPersonalGroup = 100;
inline constexpr qint64 kCompanyGroup = 200;

QString hmacHex(const QString &key, const QString &text);

/// The signed-in account of the profile. Each way to get one refuses a request that lacks its
/// proof.
class Account
{
public:
    static Account byCookie(const Request &request);
    /// The cookie, and the account service's signature as well.
    static Account bySignature(const Request &request);
    static Account bySession(const QString &session);
    /// A ticket lets a request without a cookie have one thing.
    static Account byTicket(const Request &request, const QString &subject);

    QString session() const { return ticket("session"); }
    QString ticket(const QString &subject) const;

    QList<qint64> groups() const;
    /// The id, if the account is a member.
    qint64 checkedGroup(qint64 groupId) const;
    static QString groupName(qint64 groupId);

    QString userId;
    QString nickname;
    qint64 companyId = 0;

private:
    Account();

    QString cookieValue() const { return m_cookie.section('=', 1); }

    QString m_cookie;
};

} // namespace online
