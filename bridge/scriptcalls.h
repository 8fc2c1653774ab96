#pragma once

#include <QJsonObject>

class KxWebViewJSContext;

// Reading a call's arguments, and writing its answer.

inline constexpr char kMissingParams[] = "params has empty.";
inline constexpr char kEmptyFileName[] = "file name is empty";
inline constexpr char kWriteFailed[] = "something wrong occurs, write file failed";
/// The reason for a call that another user has made before the present one signed in.
inline constexpr char kAccountChanged[] = "the account has changed";

QString textArg(const KxWebViewJSContext &context, const QString &key,
                const QString &defaultText = {});
/// A percent-encoded argument. It ends at a null character, as a path does for the file system.
QString decodedArg(const KxWebViewJSContext &context, const QString &key);
/// True when every one of these keys has a text that is not empty.
bool hasTexts(const QVariantMap &arguments, std::initializer_list<const char *> keys);

/// Adds the fields to the answer.
void answer(KxWebViewJSContext &context, const QJsonObject &fields);
/// The same for an answer with a path or a reason, which pages expect without base64.
void answerPlainly(KxWebViewJSContext &context, const QJsonObject &fields);

QJsonObject okAnswer(QJsonObject fields = {});
/// The bridge or a service has refused, or a transfer has failed.
QJsonObject failedAnswer(const QString &reason);
/// The shell, a plug-in or an upload could not do what was asked.
QJsonObject errorAnswer(const QString &message);
