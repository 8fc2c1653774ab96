#include "tsulite/app/kaccountsdkproxy.h"

#include "tsulite/app/kcoreapplication.h"
#include "tsulite/app/kdomainmgr.h"

#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QDateTime>
#include <QFile>
#include <QMessageAuthenticationCode>

#include <optional>

namespace kacctoutsdk {
namespace {

constexpr char kAccountFile[] = "account.ini";

std::optional<QNetworkCookie> sessionCookie()
{
    const QByteArray text = zeb::KProfileSettings(kAccountFile).text("account/cookie").toUtf8();
    const int separator = text.indexOf('=');
    if (separator < 1 || !KAccount().isLoggedIn())
        return std::nullopt;
    QNetworkCookie cookie(text.left(separator), text.mid(separator + 1));
    cookie.setPath("/");
    cookie.setHttpOnly(true);
    return cookie;
}

class AccountService : public IAccountService, IRequestSigner, ICookieSource
{
public:
    const IRequestSigner *requestSigner() const override { return this; }
    const ICookieSource *cookieSource() const override { return this; }

private:
    bool sign(const QString &method, const QString &url,
              QMap<QString, QString> &headers) const override
    {
        const auto cookie = sessionCookie();
        if (!cookie)
            return false;
        const QString date = QString::number(QDateTime::currentSecsSinceEpoch());
        const QString text = method + '\n' + QUrl(url).path() + '\n' + date;
        const QByteArray digest = QMessageAuthenticationCode::hash(text.toUtf8(), cookie->value(),
                                                                   QCryptographicHash::Sha256);
        headers.insert("x-quelm-date", date);
        headers.insert("x-quelm-signature", digest.toHex());
        return true;
    }

    QList<QNetworkCookie> cookiesFor(const QString &url) const override
    {
        const KCoreApplication *app = KCoreApplication::instance();
        const auto cookie = sessionCookie();
        if (!cookie || !app || !app->getDomainMgr() || !app->getDomainMgr()->isNamedOrigin(url))
            return {};
        return {*cookie};
    }
};

} // namespace

bool KAccount::isLoggedIn() const
{
    return zeb::KProfileSettings(kAccountFile).value("account/loggedin").toBool();
}

AccountInfo KAccount::info() const
{
    if (!isLoggedIn())
        return {};
    zeb::KProfileSettings file(kAccountFile);
    file.beginGroup("account");
    return {file.text("userid"), file.text("nickname"), file.text("email"), file.text("companyid")};
}

AccountIdentity KAccount::identity() const
{
    if (!isLoggedIn())
        return {};
    const AccountInfo account = info();
    // "", "0" and any other text that is no number stand for no company.
    const qulonglong companyId = account.companyId.toULongLong();
    return {true, account.userId, companyId ? QString::number(companyId) : QString(),
            zeb::KProfileSettings(kAccountFile).text("account/cookie")};
}

KAccountSdkProxy::KAccountSdkProxy(QObject *parent)
    : QObject(parent)
    , m_service(std::make_unique<AccountService>())
    , m_identity(m_account.identity())
{
    // First, so that whoever hears of a change finds it told already.
    connect(this, &KAccountSdkProxy::currentAccountChanged, this,
            [this] { m_identity = m_account.identity(); });

    // A file replaced by renaming another over it loses its watch, but its folder sees that.
    if (zeb::profile::path().isEmpty())
        return;
    m_watcher.addPath(zeb::profile::path());
    m_watcher.addPath(zeb::profile::path(kAccountFile));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
            &KAccountSdkProxy::onAccountFileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &KAccountSdkProxy::onAccountFileChanged);
}

KAccountSdkProxy::~KAccountSdkProxy() = default;

const KAccount *KAccountSdkProxy::getAccount(const QString &name) const
{
    return name.isEmpty() ? &m_account : nullptr;
}

void KAccountSdkProxy::login(const QVariantMap &arguments)
{
    zeb::profile::recordShellCall("login", arguments);
    setLoggedIn(true);
}

void KAccountSdkProxy::logout()
{
    zeb::profile::recordShellCall("logout", {});
    setLoggedIn(false);
}

void KAccountSdkProxy::onAccountFileChanged()
{
    const QString file = zeb::profile::path(kAccountFile);
    if (!m_watcher.files().contains(file) && QFile::exists(file))
        m_watcher.addPath(file);
    if (m_account.identity() != m_identity)
        emit currentAccountChanged();
}

void KAccountSdkProxy::setLoggedIn(bool loggedIn)
{
    if (loggedIn == m_account.isLoggedIn())
        return;
    zeb::KProfileSettings(kAccountFile).setValue("account/loggedin", loggedIn);
    emit currentAccountChanged();
}

QList<QNetworkCookie> accountCookies(const QUrl &url)
{
    const KCoreApplication *app = KCoreApplication::instance();
    if (!app || !app->getAccountSDK())
        return {};
    return app->getAccountSDK()->getAccountService()->cookieSource()->cookiesFor(url.toString());
}

QByteArray accountCookieHeader(const QUrl &url)
{
    return cookieHeader(accountCookies(url));
}

QByteArray cookieHeader(const QList<QNetworkCookie> &cookies)
{
    QByteArrayList pairs;
    for (const QNetworkCookie &cookie : cookies)
        pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    return pairs.join("; ");
}

} // namespace kacctoutsdk
