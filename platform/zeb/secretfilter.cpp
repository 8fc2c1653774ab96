#include "zeb/secretfilter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <bit>
#include <cctype>
#include <chrono>
#include <deque>
#include <list>
#include <map>
#include <optional>

namespace zeb::secrets {
namespace {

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
    /// `knownAddresses`, the longest first, end where they end, whatever follows them.
    explicit SecretFilter(QStringView text, const QStringList &knownAddresses = {}, int depth = 0)
        : m_text(text)
        , m_knownAddresses(knownAddresses)
        , m_depth(depth)
    {
    }

    QString run()
    {
        int i = 0;
        while (i < size()) {
            if (addressPrefix(i).length > 0) {
                if (const int known = knownAddressAt(i)) {
                    m_out += SecretFilter(m_text.mid(i, known), {}, m_depth + 1).run();
                    i += known;
                    continue;
                }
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

    int knownAddressAt(int i) const
    {
        const QStringView rest = m_text.mid(i);
        for (const QString &address : m_knownAddresses) {
            if (rest.startsWith(address))
                return int(address.size());
        }
        return 0;
    }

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
        // Commas and apostrophes stand unencoded in addresses.
        if (c.unicode() < 0x20 || QStringView(u"\"`<>").contains(c))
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

    /// Where the items of a query or a fragment end. Blanks stand in them too, since Qt decodes
    /// them in its error texts, up to Qt's own " - server replied: " after the address.
    bool endsItemValues(int i, int level) const
    {
        if (level == 0 && at(i) == ' ')
            return m_text.mid(i).startsWith(u" - server replied: ");
        return endsAddress(i, level);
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
        while (!endsItemValues(j, level) && !(isQuery && delimiterAt(j, '#', level))) {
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

    int bareValueEnd(int i, bool toLineEnd) const
    {
        int j = i;
        while (j < size()) {
            const QChar c = m_text[j];
            if (c.unicode() < 0x20 || QStringView(u"\"'`<>").contains(c))
                break;
            if (c == '\\' && !delimiterAt(j, '/', 0))
                break;
            if (!toLineEnd && (c.isSpace() || QStringView(u"&,;)]}").contains(c)))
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
            // A cookie header holds several items, and an authorization a scheme and a credential.
            static const QRegularExpression wholeLine("cookie|authori[sz]ation",
                                                      QRegularExpression::CaseInsensitiveOption);
            valueEnd = bareValueEnd(valueStart, wholeLine.match(name).hasMatch());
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
        return SecretFilter(m_text.mid(start, end - start), {}, m_depth + 1).run();
    }

    QStringView m_text;
    const QStringList m_knownAddresses;
    const int m_depth;
    int m_escapeEnd = -1;
    QString m_out;
};

/// Stands for a held value until the other rules have run, so that they read a value withheld as
/// one. A text that holds it already has it replaced first.
constexpr QChar kHeldMark(0xFDD0);

/// Shorter values cannot be told from the words and numbers that a report is made of.
constexpr int kShortestHeld = 8;
/// How many addresses are known whole.
constexpr int kMostAddresses = 512;

QString lowerHexEscapes(QString encoded)
{
    for (int i = encoded.indexOf('%'); i >= 0 && i + 2 < encoded.size();
         i = encoded.indexOf('%', i + 1)) {
        encoded[i + 1] = encoded[i + 1].toLower();
        encoded[i + 2] = encoded[i + 2].toLower();
    }
    return encoded;
}

/// The value as JSON writes it within a string, and as it writes it with every character that may
/// be escaped escaped.
QStringList jsonSpellings(const QString &value)
{
    const QString plain = QString::fromUtf8(
        QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(2).mid(2));
    QString escaped;
    for (const QChar c : plain) {
        if (c == '/')
            escaped += "\\/";
        else if (c.unicode() < 0x80)
            escaped += c;
        else
            escaped += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    }
    return {plain, escaped};
}

/// The ways in which a value may stand in a text: plain, percent-encoded, as a form writes it and
/// escaped for JSON.
QStringList spellingsOf(const QString &value)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    QStringList spellings{value, encoded, lowerHexEscapes(encoded)};
    spellings << QString(encoded).replace("%20", "+");
    spellings << jsonSpellings(value);
    spellings.removeDuplicates();
    return spellings;
}

/// The texts most recently added, each once.
class RecentTexts
{
public:
    /// False when it was there already.
    bool add(const QString &text)
    {
        if (m_set.contains(text))
            return false;
        m_order.push_back(text);
        m_set.insert(text);
        if (int(m_order.size()) > kMostAddresses) {
            m_set.remove(m_order.front());
            m_order.pop_front();
        }
        return true;
    }

    auto begin() const { return m_order.begin(); }
    auto end() const { return m_order.end(); }

private:
    std::deque<QString> m_order;
    QSet<QString> m_set;
};

/// The values of addresses, and those that their holders have replaced. Each stays while a transfer
/// uses it, and for a while after it was last handed over: until newer values take more than
/// `kRecentBytes` and `kHeldFor` has passed, or until they take more than `kMostRecentBytes`. A
/// value in use never goes; the transfers that use values are bounded elsewhere.
class RecentValues
{
public:
    static constexpr qint64 kRecentBytes = 4 << 20;
    static constexpr qint64 kMostRecentBytes = 16 << 20;
    static constexpr auto kHeldFor = std::chrono::minutes(10);

    /// True when the value is new.
    bool add(const QString &value) { return addUse(value, 0); }

    /// Withheld at least until as many `release` calls. True when the value is new.
    bool use(const QString &value) { return addUse(value, 1); }

    void release(const QString &value)
    {
        const auto entry = m_entries.find(value);
        if (entry == m_entries.end() || entry->uses == 0 || --entry->uses > 0)
            return;
        entry->since = Clock::now(); // The while after starts now.
        entry->place = m_order.insert(m_order.end(), value);
    }

    /// The values that went.
    QStringList evict()
    {
        const auto now = Clock::now();
        QStringList evicted;
        while (m_bytes > kRecentBytes && !m_order.empty()) {
            const auto entry = m_entries.find(m_order.front());
            if (m_bytes <= kMostRecentBytes && now - entry->since < kHeldFor)
                break; // The oldest is recent enough, and so are all the others.
            m_bytes -= bytesOf(entry.key());
            evicted << entry.key();
            m_order.pop_front();
            m_entries.erase(entry);
        }
        return evicted;
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Entry
    {
        Clock::time_point since;
        int uses = 0;
        /// In `m_order`, unless in use.
        std::list<QString>::iterator place;
    };

    static qint64 bytesOf(const QString &value) { return qint64(value.size()) * sizeof(QChar); }

    bool addUse(const QString &value, int uses)
    {
        auto entry = m_entries.find(value);
        const bool isNew = entry == m_entries.end();
        if (isNew) {
            entry = m_entries.insert(value, {});
            m_bytes += bytesOf(value);
        } else if (entry->uses == 0) {
            m_order.erase(entry->place);
        }
        entry->since = Clock::now();
        entry->uses += uses;
        if (entry->uses == 0)
            entry->place = m_order.insert(m_order.end(), value);
        return isNew;
    }

    /// The values that are not in use, the longest unused first.
    std::list<QString> m_order;
    QHash<QString, Entry> m_entries;
    qint64 m_bytes = 0;
};

/// The spellings of the values held, each counted as often as a value held spells so, with an
/// index by their first characters. A value comes and goes in time linear in its spellings,
/// however many others are held.
class SpellingIndex
{
public:
    void add(const QString &value)
    {
        for (const QString &spelling : spellingsOf(value)) {
            if (++m_counts[spelling] > 1)
                continue;
            const QString start = spelling.left(kShortestHeld);
            ++m_lengthsByStart[start][int(spelling.size())];
            m_spellingsByStart[start].insert(spelling);
            ++m_firstCharacters[spelling[0].unicode()];
        }
    }

    void remove(const QString &value)
    {
        for (const QString &spelling : spellingsOf(value)) {
            const auto count = m_counts.find(spelling);
            if (count == m_counts.end() || --*count > 0)
                continue;
            m_counts.erase(count);
            const QString start = spelling.left(kShortestHeld);
            const auto lengths = m_lengthsByStart.find(start);
            if (const auto length = lengths->find(int(spelling.size())); --length->second == 0)
                lengths->erase(length);
            if (lengths->empty())
                m_lengthsByStart.erase(lengths);
            const auto spellings = m_spellingsByStart.find(start);
            spellings->remove(spelling);
            if (spellings->isEmpty())
                m_spellingsByStart.erase(spellings);
            if (const auto first = m_firstCharacters.find(spelling[0].unicode()); --*first == 0)
                m_firstCharacters.erase(first);
        }
    }

    /// The text with each spelling held replaced by `kHeldMark`, the longest first where several
    /// start at one place.
    QString marked(const QString &text) const
    {
        if (m_counts.isEmpty() || text.size() < kShortestHeld)
            return text;
        QString out;
        int written = 0;
        for (int i = 0; i + kShortestHeld <= text.size();) {
            const int length = matchAt(text, i);
            if (length == 0) {
                ++i;
                continue;
            }
            out += QStringView(text).mid(written, i - written);
            out += kHeldMark;
            i += length;
            written = i;
        }
        if (written == 0)
            return text;
        out += QStringView(text).mid(written);
        return out;
    }

    /// Where the rest of the text is the start of a spelling held, at the earliest, or the text's
    /// size.
    int heldStartAtEnd(const QString &text) const
    {
        for (int i = 0; i < text.size(); ++i) {
            if (!m_firstCharacters.contains(text[i].unicode()))
                continue;
            const QStringView rest = QStringView(text).mid(i);
            if (rest.size() >= kShortestHeld) {
                const auto spellings =
                    m_spellingsByStart.constFind(rest.left(kShortestHeld).toString());
                if (spellings == m_spellingsByStart.cend())
                    continue;
                for (const QString &spelling : *spellings) {
                    if (QStringView(spelling).startsWith(rest))
                        return i;
                }
                continue;
            }
            for (auto start = m_spellingsByStart.keyBegin(); start != m_spellingsByStart.keyEnd();
                 ++start) {
                if (QStringView(*start).startsWith(rest))
                    return i;
            }
        }
        return int(text.size());
    }

private:
    /// The length of the longest spelling held at `i`, or 0.
    int matchAt(const QString &text, int i) const
    {
        if (!m_firstCharacters.contains(text[i].unicode()))
            return 0;
        const auto lengths = m_lengthsByStart.constFind(text.mid(i, kShortestHeld));
        if (lengths == m_lengthsByStart.cend())
            return 0;
        for (const auto &[length, count] : *lengths) {
            if (i + length <= text.size() && m_counts.contains(text.mid(i, length)))
                return length;
        }
        return 0;
    }

    QHash<QString, int> m_counts;
    /// The lengths of the spellings that start so, the longest first, each with their number.
    QHash<QString, std::map<int, int, std::greater<>>> m_lengthsByStart;
    QHash<QString, QSet<QString>> m_spellingsByStart;
    QHash<char16_t, int> m_firstCharacters;
};

/// The values that reports withhold wherever they stand.
class HeldValues
{
public:
    static HeldValues &instance()
    {
        static HeldValues values;
        return values;
    }

    /// What the holder held before stays among the recent values for a while: a late reply may
    /// still repeat it.
    void hold(const QString &holder, QStringList values)
    {
        values.erase(
            std::remove_if(values.begin(), values.end(),
                           [](const QString &value) { return value.size() < kShortestHeld; }),
            values.end());
        const QMutexLocker lock(&m_mutex);
        const QStringList earlier = m_byHolder.value(holder);
        if (earlier == values)
            return;
        if (values.isEmpty())
            m_byHolder.remove(holder);
        else
            m_byHolder.insert(holder, values);
        for (const QString &value : std::as_const(values))
            m_index.add(value);
        addRecent(earlier);
        for (const QString &value : earlier)
            m_index.remove(value);
        m_knownAddresses.reset();
    }

    /// The address is known whole, with the values of its items, which stay withheld at least while
    /// `transfer` lives.
    void holdAddress(const QString &address, QStringList values, QObject *transfer)
    {
        const QUrl url(address);
        QStringList spellings{address, url.toString(QUrl::FullyEncoded), url.toString()};
        spellings.removeDuplicates();
        values.erase(
            std::remove_if(values.begin(), values.end(),
                           [](const QString &value) { return value.size() < kShortestHeld; }),
            values.end());
        const QMutexLocker lock(&m_mutex);
        if (transfer) {
            for (const QString &value : std::as_const(values)) {
                if (m_recent.use(value)) {
                    m_index.add(value);
                    m_knownAddresses.reset();
                }
            }
            new ValuesInUse(values, transfer);
        } else {
            addRecent(values);
        }
        for (const QString &spelling : std::as_const(spellings)) {
            if (m_addresses.add(spelling))
                m_knownAddresses.reset();
        }
    }

    /// The text with each held value marked, and the known addresses as the marks leave them.
    std::pair<QString, QStringList> marked(QString text)
    {
        text.replace(kHeldMark, QChar::ReplacementCharacter);
        const QMutexLocker lock(&m_mutex);
        return {m_index.marked(text), knownAddresses()};
    }

    /// Where the rest of the text is the start of a held value in one of its spellings, at the
    /// earliest, or the text's size.
    int heldValueStartAtEnd(const QString &text)
    {
        const QMutexLocker lock(&m_mutex);
        return m_index.heldStartAtEnd(text);
    }

private:
    /// Lets go of the values of an address when its transfer ends.
    class ValuesInUse : public QObject
    {
    public:
        ValuesInUse(const QStringList &values, QObject *transfer)
            : QObject(transfer)
            , m_values(values)
        {
        }
        ~ValuesInUse() override { instance().release(m_values); }

    private:
        const QStringList m_values;
    };

    void release(const QStringList &values)
    {
        const QMutexLocker lock(&m_mutex);
        for (const QString &value : values)
            m_recent.release(value);
        evict();
    }

    void addRecent(const QStringList &values)
    {
        for (const QString &value : values) {
            if (value.size() >= kShortestHeld && m_recent.add(value)) {
                m_index.add(value);
                m_knownAddresses.reset();
            }
        }
        evict();
    }

    void evict()
    {
        const QStringList evicted = m_recent.evict();
        for (const QString &value : evicted)
            m_index.remove(value);
        if (!evicted.isEmpty())
            m_knownAddresses.reset();
    }

    /// Marked anew after every change of the values, which may stand in them.
    const QStringList &knownAddresses()
    {
        if (m_knownAddresses)
            return *m_knownAddresses;
        QStringList known;
        for (const QString &address : m_addresses)
            known << m_index.marked(address);
        std::sort(known.begin(), known.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return m_knownAddresses.emplace(std::move(known));
    }

    QMutex m_mutex;
    QHash<QString, QStringList> m_byHolder;
    SpellingIndex m_index;
    RecentValues m_recent;
    RecentTexts m_addresses;
    std::optional<QStringList> m_knownAddresses;
};

/// The values of the items of a query or a fragment, in the spellings of its address and decoded,
/// and a fragment that is no list of items whole.
QStringList itemValues(const QUrl &url)
{
    QStringList values;
    for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded, QUrl::FullyDecoded}) {
        for (const auto &[name, value] : QUrlQuery(url.query(format)).queryItems(format))
            values << value;
        const QString fragment = url.fragment(format);
        for (const QString &item : fragment.split('&'))
            values << item.section('=', item.contains('=') ? 1 : 0);
    }
    values.removeDuplicates();
    return values;
}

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
    const auto [marked, knownAddresses] = HeldValues::instance().marked(text);
    return SecretFilter(marked, knownAddresses).run().replace(kHeldMark, kWithheld);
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
        "session|ticket|token|signature|password|passwd|secret|cookie|authori[sz]ation|credential|"
        "apikey|api_key|(^|[-_.])(sig|sign|sid|auth)$",
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(name.toString()).hasMatch();
}

void withholdValues(const QString &holder, const QStringList &values)
{
    HeldValues::instance().hold(holder, values);
}

void withholdAddressValues(const QString &address, QObject *transfer)
{
    const QUrl url(address);
    if (url.isValid() && !address.isEmpty())
        HeldValues::instance().holdAddress(address, itemValues(url), transfer);
}

QString withoutCutHeldValue(const QString &cutText)
{
    return cutText.left(HeldValues::instance().heldValueStartAtEnd(cutText));
}

} // namespace zeb::secrets
