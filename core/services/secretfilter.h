#pragma once

#include <QHash>
#include <QMap>
#include <QString>

/// The text with every secret that it may hold taken out, whatever else it holds. Every log line,
/// monitor record and event parameter of the add-on passes through it
/// (`core/services/reporting.h`).
///
/// - An address keeps its scheme, host and path and the names of its query and fragment items,
///   and loses their values and its user and password: written plainly, percent-encoded at any
///   depth, with the escaped slashes of JSON, or with the blanks that Qt decodes in its error
///   texts.
/// - An item named like a session, ticket, token, signature, password, secret or cookie keeps its
///   name and loses its value, in `key=value` text, a header or JSON. A value that is an object or
///   an array goes whole, at any depth, and so does one that JSON quotes within a string.
QString safeForReport(const QString &text);
/// The map with its keys and values safe, and the value of a key that names a secret withheld.
QMap<QString, QString> safeForReport(const QMap<QString, QString> &map);
QHash<QString, QString> safeForReport(const QHash<QString, QString> &map);

/// True when an item of that name carries a secret.
bool namesSecret(QStringView name);
