#include "core/services/secretfilter.h"

#include <QRegularExpression>

#include <bit>
#include <cctype>

namespace {

constexpr char kWithheld[] = "(withheld)";
/// How deep addresses within the paths of addresses are read. A path deeper than that is withheld.
constexpr int kDeepestAddress = 8;

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool isHex(QChar c)
{
    return c.unicode() < 128 && isxdigit(c.unicode());
}

bool isSchemeChar(QChar c)
{
    return isAsciiAlnum(c) || c == '+' || c == '.' || c == '-';
}

bool isNameChar(QChar c)
{
    return isAsciiAlnum(c) || c == '_' || c == '-' || c == '.';
}

/// Scans a text once and writes it out without its secrets.
///
/// A character is written at a "level": 0 as it stands, 1 percent-encoded ("%3F"), 2 encoded twice
/// ("%253F"), and so on. An address found at one level is read with its delimiters at that level;
/// a delimiter of a lower level belongs to the text around it and ends the address. JSON's
/// escaped slashes and "\u0026" count as level 0.
class SecretFilter
{
public:
    explicit SecretFilter(QStringView text, int depth = 0)
        : m_text(text)
        , m_depth(depth)
    {
    }

    QString run()
    {
        int i = 0;
        while (i < size()) {
            if (addressPrefix(i).length > 0) {
                i = address(i);
            } else if (const int escape = escapeLength(i)) {
                m_out += m_text.mid(i, escape);
                i += escape;
                m_escapeEnd = i;
            } else if (isNameChar(m_text[i]) && startsWord(i, isNameChar)) {
                i = item(i);
            } else {
                m_out += m_text[i++];
            }
        }
        return m_out;
    }

private:
    struct Escape
    {
        int length = 0;
        int level = 0;
        char16_t code = 0;
    };

    struct Prefix
    {
        int length = 0;
        int level = 0;
    };

    int size() const { return int(m_text.size()); }

    QChar at(int i) const { return i < size() ? m_text[i] : QChar(); }

    /// A percent escape, with "%25" repeated for each level above the first.
    Escape escapeAt(int i) const
    {
        if (at(i) != '%')
            return {};
        int j = i + 1;
        int level = 1;
        while (at(j) == '2' && at(j + 1) == '5' && isHex(at(j + 2)) && isHex(at(j + 3))) {
            j += 2;
            ++level;
        }
        if (!isHex(at(j)) || !isHex(at(j + 1)))
            return {};
        const auto code = char16_t(m_text.mid(j, 2).toUShort(nullptr, 16));
        return {j + 2 - i, level, code};
    }

    int backslashesAt(int i) const
    {
        int j = i;
        while (at(j) == '\\')
            ++j;
        return j - i;
    }

    /// The length of `c` spelled at `level` at `i`, or 0.
    int delimiterAt(int i, char16_t c, int level) const
    {
        if (level > 0) {
            const Escape escape = escapeAt(i);
            return escape.level == level && escape.code == c ? escape.length : 0;
        }
        if (at(i) == c)
            return 1;
        if (at(i) != '\\')
            return 0;
        if (const int run = backslashesAt(i); c == '/' && at(i + run) == '/')
            return run + 1;
        const char *unicode = c == '&' ? "\\u0026" : c == '=' ? "\\u003d" : nullptr;
        return unicode && m_text.mid(i, 6).compare(QLatin1String(unicode), Qt::CaseInsensitive) == 0
                   ? 6
                   : 0;
    }

    /// Not within a word, though perhaps just after a percent escape or a JSON escape.
    bool startsWord(int i, bool (*isPart)(QChar)) const
    {
        return i == 0 || i == m_escapeEnd || !isPart(m_text[i - 1]);
    }

    /// A percent escape, or a JSON escape that ends in letters or digits ("\n", "\u0026").
    int escapeLength(int i) const
    {
        if (const int length = escapeAt(i).length)
            return length;
        if (at(i) != '\\')
            return 0;
        if (QStringView(u"bfnrt").contains(at(i + 1)))
            return 2;
        const bool isUnicode = at(i + 1) == 'u' && isHex(at(i + 2)) && isHex(at(i + 3))
                               && isHex(at(i + 4)) && isHex(at(i + 5));
        return isUnicode ? 6 : 0;
    }

    /// A scheme and "://" at some level.
    Prefix addressPrefix(int i) const
    {
        if (!isAsciiLetter(at(i)) || !startsWord(i, isSchemeChar))
            return {};
        int j = i;
        while (isSchemeChar(at(j)))
            ++j;
        int level = 0;
        if (at(j) == ':') {
            ++j;
        } else if (const Escape escape = escapeAt(j); escape.code == ':') {
            level = escape.level;
            j += escape.length;
        } else {
            return {};
        }
        for (int slash = 0; slash < 2; ++slash) {
            const int length = delimiterAt(j, '/', level);
            if (length == 0)
                return {};
            j += length;
        }
        return {j - i, level};
    }

    /// Where an address written at `level` cannot go on, blanks aside.
    bool endsAddress(int i, int level) const
    {
        if (i >= size())
            return true;
        const QChar c = m_text[i];
        if (c.unicode() < 0x20 || QStringView(u"\"'`<>,").contains(c))
            return true;
        if (c == '\\')
            return level > 0
                   || (!delimiterAt(i, '/', 0) && !delimiterAt(i, '&', 0)
                       && !delimiterAt(i, '=', 0));
        if (level == 0)
            return false;
        const Escape escape = escapeAt(i);
        return c.isSpace() || QStringView(u"&=?#").contains(c)
               || (escape.length > 0 && escape.level < level);
    }

    /// Blanks end an address when nothing or a dash follows them, as in Qt's "<address> - server
    /// replied: …", or when another address does.
    bool blanksEnd(int i) const
    {
        int j = i;
        while (j < size() && m_text[j].isSpace() && m_text[j].unicode() >= 0x20)
            ++j;
        if (j >= size() || m_text[j].unicode() < 0x20)
            return true;
        const bool isDash = m_text[j] == '-' || m_text[j] == QChar(0x2013);
        return (isDash && (j + 1 >= size() || m_text[j + 1].isSpace()))
               || addressPrefix(j).length > 0;
    }

    /// Blanks after the first of a run have been judged with it.
    bool endsItems(int i, int level) const
    {
        return endsAddress(i, level)
               || (m_text[i].isSpace() && (i == 0 || !m_text[i - 1].isSpace()) && blanksEnd(i));
    }

    /// A path goes on over a blank that Qt has decoded when its query or fragment follows: where
    /// that starts, or -1.
    int queryAfterBlank(int i, int level) const
    {
        for (int j = i; !endsItems(j, level); ++j) {
            if (delimiterAt(j, '?', level) || delimiterAt(j, '#', level))
                return j;
        }
        return -1;
    }

    int backslashesBefore(int i) const
    {
        int before = 0;
        while (i - 1 - before >= 0 && m_text[i - 1 - before] == '\\')
            ++before;
        return before;
    }

    /// Writes out what an address may show, and returns where it ends.
    int address(int i)
    {
        const Prefix prefix = addressPrefix(i);
        const int level = prefix.level;
        m_out += m_text.mid(i, prefix.length);
        int j = i + prefix.length;

        int hostStart = j;
        while (!endsAddress(j, level) && !m_text[j].isSpace() && !delimiterAt(j, '/', level)
               && !delimiterAt(j, '?', level) && !delimiterAt(j, '#', level)) {
            if (const int length = delimiterAt(j, '@', level)) {
                j += length;
                hostStart = j; // Drops the user and the password.
            } else {
                ++j;
            }
        }
        m_out += m_text.mid(hostStart, j - hostStart);

        const int pathStart = j;
        int query = -1;
        while (!endsAddress(j, level) && !delimiterAt(j, '?', level)
               && !delimiterAt(j, '#', level)) {
            if (m_text[j].isSpace() && j > query && (query = queryAfterBlank(j, level)) < 0)
                break;
            j += std::max(1, delimiterAt(j, '/', level));
        }
        m_out += nested(pathStart, j);

        if (const int length = delimiterAt(j, '?', level)) {
            m_out += m_text.mid(j, length);
            j = itemNames(j + length, level, true);
        }
        if (const int length = delimiterAt(j, '#', level)) {
            m_out += m_text.mid(j, length);
            j = itemNames(j + length, level, false);
        }
        return j;
    }

    /// Writes out the names of query or fragment items without their values.
    int itemNames(int i, int level, bool isQuery)
    {
        int nameStart = i;
        bool inValue = false;
        int j = i;
        const auto writeName = [&] {
            if (!inValue)
                m_out += nested(nameStart, j);
        };
        while (!endsItems(j, level) && !(isQuery && delimiterAt(j, '#', level))) {
            if (const int length = delimiterAt(j, '&', level)) {
                writeName();
                m_out += m_text.mid(j, length);
                j += length;
                nameStart = j;
                inValue = false;
            } else if (const int equals = inValue ? 0 : delimiterAt(j, '=', level)) {
                writeName();
                m_out += m_text.mid(j, equals);
                j += equals;
                inValue = true;
            } else {
                ++j;
            }
        }
        writeName();
        return j;
    }

    /// The length of a quote after a name: plain, escaped for JSON within JSON, or percent-encoded.
    int quoteAt(int i) const
    {
        if (at(i) == '"' || at(i) == '\'')
            return 1;
        if (const int run = backslashesAt(i); run > 0 && at(i + run) == '"')
            return run + 1;
        const Escape escape = escapeAt(i);
        return escape.code == '"' || escape.code == '\'' ? escape.length : 0;
    }

    int separatorAt(int i) const
    {
        if (at(i) == '=' || at(i) == ':')
            return 1;
        if (const int length = delimiterAt(i, '=', 0))
            return length;
        const Escape escape = escapeAt(i);
        return escape.code == '=' || escape.code == ':' ? escape.length : 0;
    }

    int blanksAfter(int i) const
    {
        while (at(i) == ' ' || at(i) == '\t')
            ++i;
        return i;
    }

    /// A JSON string that starts at `i`, quoted at the level that the backslashes before its quote
    /// give: none, one for JSON within a JSON string, three for one more, and so on. Its end is the
    /// next quote of that level, or the end of the text.
    int stringEnd(int i) const
    {
        const int run = backslashesAt(i);
        const QChar quote = at(i + run);
        const int level = std::countr_one(unsigned(run));
        for (int j = i + run + 1; j < size(); ++j) {
            if (m_text[j] != quote)
                continue;
            if (std::countr_one(unsigned(backslashesBefore(j))) == level)
                return j + 1;
        }
        return size();
    }

    /// An object or an array, with the strings in it, up to its closing bracket or the end.
    int bracketsEnd(int i) const
    {
        int depth = 0;
        for (int j = i; j < size();) {
            const QChar c = m_text[j];
            if (c == '"') {
                j = stringEnd(j - backslashesBefore(j));
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return j + 1;
            ++j;
        }
        return size();
    }

    int bareValueEnd(int i, bool isCookie) const
    {
        int j = i;
        while (j < size()) {
            const QChar c = m_text[j];
            if (c.unicode() < 0x20 || QStringView(u"\"'`<>").contains(c))
                break;
            if (c == '\\' && !delimiterAt(j, '/', 0))
                break;
            if (!isCookie && (c.isSpace() || QStringView(u"&,;)]}").contains(c)))
                break;
            ++j;
        }
        return j;
    }

    /// Writes out a name, and withholds its value when it names a secret. Returns where the name
    /// ends, or its value.
    int item(int i)
    {
        int j = i;
        while (j < size() && isNameChar(m_text[j]))
            ++j;
        const QStringView name = m_text.mid(i, j - i);
        m_out += name;

        const int quote = quoteAt(j);
        int k = blanksAfter(j + quote);
        const int separator = separatorAt(k);
        if (separator == 0 || !namesSecret(name))
            return j;
        const int valueStart = blanksAfter(k + separator);

        QString withheld;
        int valueEnd = valueStart;
        if (const int opening = quoteAt(valueStart); opening > 0 && at(valueStart) != '%') {
            valueEnd = stringEnd(valueStart);
            const QString spelling = m_text.mid(valueStart, opening).toString();
            withheld = spelling + kWithheld + spelling;
            if (valueEnd == valueStart + 2 * opening)
                withheld = spelling + spelling; // It was empty.
        } else if (at(valueStart) == '{' || at(valueStart) == '[') {
            valueEnd = bracketsEnd(valueStart);
            const QString spelling = m_text.mid(j, quote).toString();
            withheld = spelling + kWithheld + spelling;
        } else {
            valueEnd = bareValueEnd(valueStart, name.contains(u"cookie", Qt::CaseInsensitive));
            const QStringView value = m_text.mid(valueStart, valueEnd - valueStart);
            if (value.isEmpty() || value == u"null" || value == u"true" || value == u"false")
                return j; // Says only whether there is one.
            withheld = kWithheld;
        }
        m_out += m_text.mid(j, valueStart - j);
        m_out += withheld;
        return valueEnd;
    }

    /// A part of an address that shows, with what it holds made safe too.
    QString nested(int start, int end) const
    {
        if (start == end)
            return {};
        if (m_depth >= kDeepestAddress)
            return kWithheld;
        return SecretFilter(m_text.mid(start, end - start), m_depth + 1).run();
    }

    QStringView m_text;
    const int m_depth;
    int m_escapeEnd = -1;
    QString m_out;
};

template<class Map>
Map mapWithoutSecrets(const Map &map)
{
    Map result;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const bool isSecret = namesSecret(it.key()) && !it.value().isEmpty();
        result.insert(safeForReport(it.key()), isSecret ? kWithheld : safeForReport(it.value()));
    }
    return result;
}

} // namespace

QString safeForReport(const QString &text)
{
    return SecretFilter(text).run();
}

QMap<QString, QString> safeForReport(const QMap<QString, QString> &map)
{
    return mapWithoutSecrets(map);
}

QHash<QString, QString> safeForReport(const QHash<QString, QString> &map)
{
    return mapWithoutSecrets(map);
}

bool namesSecret(QStringView name)
{
    static const QRegularExpression secret(
        "session|ticket|token|signature|password|passwd|secret|cookie|(^|[-_.])(sig|sign|sid)$",
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(name.toString()).hasMatch();
}
