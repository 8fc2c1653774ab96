#pragma once

#include <QList>
#include <QPair>
#include <QString>

using FormFields = QList<QPair<QString, QString>>;

/// Leaves only letters, digits and "-._~" as they are.
QString percentEncoded(const QString &text);
/// The fields in their order, each value percent-encoded.
QByteArray formBody(const FormFields &fields);
