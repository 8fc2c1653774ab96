#pragma once

#include <QJsonObject>

class QNetworkReply;

/// The body of a service's reply, which may be anything.
class ServiceReply
{
public:
    explicit ServiceReply(const QByteArray &body);

    bool isObject() const { return m_isObject; }
    /// Null when the key is missing.
    QJsonValue operator[](const QString &key) const;
    /// A value of any type as text: empty when it is missing or null.
    QString text(const QString &key) const;

    /// True when "result" is neither empty nor "ok".
    bool refuses(Qt::CaseSensitivity sensitivity) const;
    /// The service's own "result" for the page, with its "msg" under `messageKey`.
    QJsonObject refusal(const QString &messageKey) const;

private:
    QJsonObject m_fields;
    bool m_isObject = false;
};

/// The same for a value further down. Whole numbers keep all of their 64 bits.
QString textOf(const QJsonValue &value);

inline constexpr int kHttpOk = 200;

int httpStatus(const QNetworkReply &reply);
/// False after any error, and for a redirect, which Qt does not count as one.
bool hasSucceeded(const QNetworkReply &reply);
