/*
 * Encodes text for addresses and form bodies.
 */
#include "core/services/formencoding.h"

#include <QUrl>

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QByteArray formBody(const FormFields &fields)
{
    QByteArrayList pairs;
    // The pair ("q", "a&b") gives "q=a%26b". Names go in unencoded, so they must not need it.
    for (const auto &[name, value] : fields)
        pairs << name.toUtf8() + '=' + QUrl::toPercentEncoding(value);
    return pairs.join('&');
}
