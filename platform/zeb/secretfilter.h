#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class QObject;

/// The rules by which whatever is written to "logs" loses its secrets. The shell's records use
/// them, and so does whatever an add-on logs or posts through its own reporting.
namespace zeb::secrets {

/// What stands where a secret was.
inline constexpr char kWithheld[] = "(withheld)";

/// The text with every secret that it may hold taken out, whatever else it holds.
///
/// - Every value handed to `withholdValues` or `withholdAddressValues` goes first, wherever it
///   stands: plain, percent-encoded or escaped for JSON.
/// - An address keeps its scheme, host and path and the names of its query and fragment items,
///   and loses their values and its user and password: written plainly, percent-encoded at any
///   depth, with the escaped slashes of JSON, or with the blanks that Qt decodes in its error
///   texts. A value runs to the next "&" or "#" of its own level.
/// - An item named like a session, ticket, token, signature, password, secret, cookie or
///   authorization keeps its name and loses its value, in `key=value` text, a header or JSON. A
///   value that is an object or an array goes whole, at any depth, and so does one that JSON quotes
///   within a string.
QString safeForReport(const QString &text);
/// The map with its keys and values safe, and the value of a key that names a secret withheld.
QMap<QString, QString> safeForReport(const QMap<QString, QString> &map);
QHash<QString, QString> safeForReport(const QHash<QString, QString> &map);

/// True when an item of that name carries a secret.
bool namesSecret(QStringView name);

/// From now on `values` are withheld wherever they stand, in place of what `holder` handed over
/// before, which stays withheld for a while among the recent values. Values too short to be told
/// from ordinary words are left to the other rules. A holder's current values are always withheld.
void withholdValues(const QString &holder, const QStringList &values);
/// The values of the address's query and fragment items, withheld at least while `transfer` lives,
/// and then for a while among the recent values. These go only once newer ones take some MiB, and
/// no sooner than some minutes after they were last handed over unless newer ones take more still.
void withholdAddressValues(const QString &address, QObject *transfer = nullptr);

/// The text that a cut has left, without what stands at its end of the start of a held value: the
/// rules above could not tell it from other text. Anything that cuts a text before it is made safe
/// passes it through here.
QString withoutCutHeldValue(const QString &cutText);

} // namespace zeb::secrets
