#include "bridge/scriptcalls.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/script/kxwebviewjscontext.h>

#include <algorithm>

QString textArg(const KxWebViewJSContext &context, const QString &key, const QString &defaultText)
{
    return context.getValue(key, defaultText).toString();
}

QString decodedArg(const KxWebViewJSContext &context, const QString &key)
{
    const QByteArray decoded = QByteArray::fromPercentEncoding(textArg(context, key).toUtf8());
    return QString::fromUtf8(decoded.constData());
}

bool hasTexts(const QVariantMap &arguments, std::initializer_list<const char *> keys)
{
    return std::ranges::none_of(
        keys, [&](const char *key) { return arguments.value(key).toString().isEmpty(); });
}

void answer(KxWebViewJSContext &context, const QJsonObject &fields)
{
    for (auto it = fields.begin(); it != fields.end(); ++it)
        context.result()[it.key().toStdString()] = JsonHelper::convertQJsonToJsonCpp(it.value());
}

void answerPlainly(KxWebViewJSContext &context, const QJsonObject &fields)
{
    answer(context, fields);
    context.setProperty("isResultBase64", false);
}

QJsonObject okAnswer(QJsonObject fields)
{
    fields.insert("result", "ok");
    return fields;
}

QJsonObject failedAnswer(const QString &reason)
{
    return {{"result", "failed"}, {"reason", reason}};
}

QJsonObject errorAnswer(const QString &message)
{
    return {{"result", "error"}, {"errormsg", message}};
}
