#include "vireohost/services/shellrequests.h"

#include <tsulite/app/jsonhelper.h>
#include <zeb/profile.h>

#include <QRegularExpression>

namespace {

constexpr char kWithheld[] = "(withheld)";

bool mentionsSession(const QString &text)
{
    return text.contains("session", Qt::CaseInsensitive);
}

QString textWithoutSessions(QString text)
{
    if (!mentionsSession(text))
        return text;
    if (const QJsonObject json = JsonHelper::convertStringToQJson(text); !json.isEmpty())
        return JsonHelper::variantMapSerialize(withoutSessions(json.toVariantMap()));
    static const QRegularExpression queryItem(R"(session\w*=\K[^&#]+)",
                                              QRegularExpression::CaseInsensitiveOption);
    return text.replace(queryItem, kWithheld);
}

QVariant valueWithoutSessions(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return textWithoutSessions(value.toString());
    case QMetaType::QVariantMap:
        return withoutSessions(value.toMap());
    case QMetaType::QVariantList: {
        QVariantList items = value.toList();
        std::transform(items.begin(), items.end(), items.begin(), valueWithoutSessions);
        return items;
    }
    default:
        return value;
    }
}

} // namespace

QVariantMap withoutSessions(const QVariantMap &values)
{
    QVariantMap result;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const bool isSession = mentionsSession(it.key()) && *it != "";
        result.insert(it.key(), isSession ? kWithheld : valueWithoutSessions(*it));
    }
    return result;
}

void noteShellRequest(const QString &call, const QVariantMap &args)
{
    zeb::profile::recordShellCall(call, withoutSessions(args));
}
