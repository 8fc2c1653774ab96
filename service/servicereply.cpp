#include "service/servicereply.h"

#include <tsulite/app/jsonhelper.h>

#include <QJsonDocument>
#include <QNetworkReply>
#include <QVariant>

ServiceReply::ServiceReply(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    m_fields = document.object();
    m_isObject = document.isObject();
}

QJsonValue ServiceReply::operator[](const QString &key) const
{
    return m_fields.contains(key) ? m_fields[key] : QJsonValue();
}

QString ServiceReply::text(const QString &key) const
{
    return textOf(m_fields[key]);
}

bool ServiceReply::refuses(Qt::CaseSensitivity sensitivity) const
{
    const QString result = text("result");
    return !result.isEmpty() && result.compare("ok", sensitivity) != 0;
}

QJsonObject ServiceReply::refusal(const QString &messageKey) const
{
    return {{"result", text("result")}, {messageKey, text("msg")}};
}

QString textOf(const QJsonValue &value)
{
    // Every other way out of a QJsonValue passes through a double.
    if (const QVariant exact = value.toVariant(); exact.type() == QVariant::LongLong)
        return exact.toString();
    return JsonHelper::convertJsonValueToString(JsonHelper::convertQJsonToJsonCpp(value));
}

int httpStatus(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool hasSucceeded(const QNetworkReply &reply)
{
    constexpr int kFirstRedirectStatus = 300;
    return reply.error() == QNetworkReply::NoError && httpStatus(reply) < kFirstRedirectStatus;
}
