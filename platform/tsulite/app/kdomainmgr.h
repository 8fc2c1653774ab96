#pragma once

#include <QMap>
#include <QObject>
#include <QUrl>

/// The base URLs of the named services: those of "domains.ini" when the profile has one, otherwise
/// those of the local services.
class KDomainMgr : public QObject
{
    Q_OBJECT

public:
    /// The scheme of "personallocal", under which the web kit serves the plug-ins' own pages.
    static constexpr char kLocalScheme[] = "vireolocal";

    using QObject::QObject;

    static bool hasDomainsFile();
    void setLocalDomains(const QMap<QString, QString> &domains);

    /// Empty for an unknown key.
    QString getDomainUrl(const QString &key) const;
    QMap<QString, QString> domains() const;

    /// True when a named service has this scheme, host and port.
    bool isNamedOrigin(const QUrl &url) const;

private:
    QMap<QString, QString> m_localDomains;
};
