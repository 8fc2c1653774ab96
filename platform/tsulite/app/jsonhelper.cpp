#include "tsulite/app/jsonhelper.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace JsonHelper {
namespace {

/// A document cannot be a bare value, so the value is written inside an array and taken out again.
QString valueText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

Json::Value numberValue(double number)
{
    constexpr double kLargestExactInteger = 1LL << 53;
    const bool isInteger = std::abs(number) <= kLargestExactInteger && std::trunc(number) == number;
    return isInteger ? Json::Value(Json::Int64(number)) : Json::Value(number);
}

} // namespace

QJsonObject convertStringToQJson(const QString &text)
{
    return convertByteArrayToQJson(text.toUtf8());
}

QJsonObject convertByteArrayToQJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

QString convertQJsonToString(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString variantMapSerialize(const QVariantMap &map)
{
    return convertQJsonToString(QJsonObject::fromVariantMap(map));
}

QString convertVariantToString(const QVariant &value)
{
    return valueText(QJsonValue::fromVariant(value));
}

Json::Value convertQJsonToJsonCpp(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return numberValue(value.toDouble());
    case QJsonValue::String:
        return value.toString().toStdString();
    case QJsonValue::Array: {
        Json::Value array(Json::arrayValue);
        for (const QJsonValue element : value.toArray())
            array.append(convertQJsonToJsonCpp(element));
        return array;
    }
    case QJsonValue::Object: {
        Json::Value object(Json::objectValue);
        const QJsonObject members = value.toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            object[it.key().toStdString()] = convertQJsonToJsonCpp(it.value());
        return object;
    }
    default:
        return {};
    }
}

Json::Value variantMapToJsonValue(const QVariantMap &map)
{
    return convertQJsonToJsonCpp(QJsonObject::fromVariantMap(map));
}

QJsonValue convertJsonCppToQJson(const Json::Value &value)
{
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool();
    case Json::intValue:
        return qint64(value.asInt64());
    case Json::uintValue:
    case Json::realValue:
        return value.asDouble();
    case Json::stringValue:
        return QString::fromStdString(value.asString());
    case Json::arrayValue: {
        QJsonArray array;
        for (const Json::Value &element : value)
            array.append(convertJsonCppToQJson(element));
        return array;
    }
    case Json::objectValue: {
        QJsonObject object;
        for (auto it = value.begin(); it != value.end(); ++it)
            object.insert(QString::fromStdString(it.name()), convertJsonCppToQJson(*it));
        return object;
    }
    default:
        return {};
    }
}

QString convertJsonValueToString(const Json::Value &value)
{
    if (value.isNull())
        return {};
    return value.isString() ? QString::fromStdString(value.asString())
                            : valueText(convertJsonCppToQJson(value));
}

} // namespace JsonHelper
