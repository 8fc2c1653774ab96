#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <json/value.h>

/// Conversions between JSON text, Qt's JSON and jsoncpp. None throws, texts are compact, and a text
/// that is no JSON object reads as an empty one.
namespace JsonHelper {

QJsonObject convertStringToQJson(const QString &text);
QJsonObject convertByteArrayToQJson(const QByteArray &text);
QString convertQJsonToString(const QJsonObject &object);
QString variantMapSerialize(const QVariantMap &map);
/// Any value as JSON text: a string comes out in quotes.
QString convertVariantToString(const QVariant &value);

Json::Value convertQJsonToJsonCpp(const QJsonValue &value);
Json::Value variantMapToJsonValue(const QVariantMap &map);
QJsonValue convertJsonCppToQJson(const Json::Value &value);
/// A string as it is, null as the empty text, anything else as JSON text.
QString convertJsonValueToString(const Json::Value &value);

/// For a QMap or a QHash of texts.
template<class TextMap>
QVariantMap toVariantMap(const TextMap &texts)
{
    QVariantMap map;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace JsonHelper
