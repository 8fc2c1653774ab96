#include "online/account.h"

#include <zeb/settings.h>

#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace online {
namespace {

constexpr qint64 kLongestClockSkew = 300;

void require(bool proven)
{
    if (!proven)
        throw Refusal{403, "userNotLogin", "You are not signed in."};
}

} // namespace

QString hmacHex(const QString &key, const QString &text)
{
    return QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha256)
        .toHex();
}

Account::Account()
{
    zeb::KProfileSettings file("account.ini");
    file.beginGroup("account");
    userId = file.text("userid");
    nickname = file.text("nickname");
    companyId = file.text("companyid").toLongLong();
    m_cookie = file.text("cookie");
    require(file.value("loggedin").toBool() && !cookieValue().isEmpty());
}

Account Account::byCookie(const Request &request)
{
    Account account;
    require(request.header("Cookie").split("; ").contains(account.m_cookie));
    return account;
}

Account Account::bySignature(const Request &request)
{
    Account account = byCookie(request);
    const QString date = request.header("x-quelm-date");
    const QString text = request.method() + '\n' + request.path() + '\n' + date;
    require(qAbs(date.toDouble() - double(QDateTime::currentSecsSinceEpoch())) <= kLongestClockSkew
            && request.header("x-quelm-signature") == hmacHex(account.cookieValue(), text));
    return account;
}

Account Account::bySession(const QString &session)
{
    Account account;
    require(session == account.session());
    return account;
}

Account Account::byTicket(const Request &request, const QString &subject)
{
    Account account;
    require(request.query("ticket") == account.ticket(subject));
    return account;
}

QString Account::ticket(const QString &subject) const
{
    return hmacHex(cookieValue(), userId + ' ' + subject);
}

QList<qint64> Account::groups() const
{
    return companyId == 0 ? QList{kPersonalGroup} : QList{kCompanyGroup, kPersonalGroup};
}

qint64 Account::checkedGroup(qint64 groupId) const
{
    if (!groups().contains(groupId))
        throw Refusal{403, "notGroupMember", "You have no access to this place."};
    return groupId;
}

QString Account::groupName(qint64 groupId)
{
    return groupId == kCompanyGroup ? "Enterprise Documents" : "Cloud Documents";
}

} // namespace online
