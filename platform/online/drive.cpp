#include "online/drive.h"

#include "online/account.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

#include <sqlite3.h>

namespace online {
namespace {

constexpr char kSampleFlowchart[] = "Write the change -> Review\n"
                                    "Review -> Tests pass?\n"
                                    "Tests pass? -> Release\n"
                                    "Tests pass? -> Fix\n"
                                    "Fix -> Review\n";

constexpr char kSampleMindMap[] = "Product launch\n"
                                  "  Audience\n    Small teams\n    Teachers\n"
                                  "  Message\n    Think in pictures\n    No setup\n"
                                  "  Channels\n    Newsletter\n    Trade fair\n";

template<class Value>
Value onlyOne(const QList<Value> &found)
{
    if (found.isEmpty())
        throw Refusal{404, "fileNotExists", "The file does not exist."};
    return found.first();
}

/// Nothing but blanks and invisible format characters before the extension, as in "   .skm",
/// would leave the diagram without a title.
bool isBlank(const QString &name)
{
    return std::ranges::all_of(name.left(name.lastIndexOf('.')), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Format;
    });
}

/// A control character would be cut off or dropped on its way, and with it the extension that
/// tells the diagram's kind.
void checkName(const QString &name)
{
    if (isBlank(name) || name.size() > 240)
        throw Refusal{400, "invalidName", "This name cannot be used."};
    if (std::ranges::any_of(name, [](QChar c) { return c.category() == QChar::Other_Control; }))
        throw Refusal{400, "invalidName", "A name cannot hold control characters."};
    if (!name.isValidUtf16())
        throw Refusal{400, "invalidName", "This name is not valid text."};
}

void bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    if (value.type() == QVariant::ByteArray)
        sqlite3_bind_blob(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    else if (value.type() == QVariant::String)
        sqlite3_bind_text(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    else
        sqlite3_bind_int64(statement, index, value.toLongLong());
}

} // namespace

Drive::Drive(QString folder)
    : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
    if (sqlite3_open(qUtf8Printable(filePath("drive.db")), &m_database) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_database));
    sqlite3_busy_timeout(m_database, 5000);
    run("PRAGMA journal_mode = WAL");
    run("PRAGMA synchronous = NORMAL");
    run("BEGIN IMMEDIATE");
    if (run("SELECT 1 FROM sqlite_master").isEmpty())
        createTables();
    run("COMMIT");
}

Drive::~Drive()
{
    sqlite3_close(m_database);
}

void Drive::createTables()
{
    run("CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, grp INTEGER, parent INTEGER, "
        "name TEXT, text TEXT, preview TEXT, modified INTEGER, folder INTEGER DEFAULT 0)");
    run("CREATE TABLE objects (key TEXT PRIMARY KEY, content BLOB)");
    create({0, kPersonalGroup, 0, "Release process.skm", kSampleFlowchart});
    create({0, kPersonalGroup, 0, "Product launch.skf", kSampleMindMap});
    for (const auto &[group, name] : {std::pair{kPersonalGroup, "Projects"},
                                      {kPersonalGroup, "Archive"},
                                      {kCompanyGroup, "Team"}})
        run("INSERT INTO entries (grp, parent, name, folder) VALUES (?, 0, ?, 1)", {group, name});
}

QList<QVariantList> Drive::run(const char *sql, const QVariantList &values)
{
    const std::lock_guard lock(m_mutex);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(m_database, sql, -1, &statement, nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement,
                                                                           sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i)
        bind(statement, i + 1, values[i]);

    QList<QVariantList> rows;
    int status = 0;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, i));
            row << QByteArray(bytes, sqlite3_column_bytes(statement, i));
        }
        rows << row;
    }
    if (status != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_database));
    return rows;
}

QList<Entry> Drive::select(const QByteArray &condition, const QVariantList &values)
{
    const QByteArray sql =
        "SELECT id, grp, parent, name, text, preview, modified FROM entries WHERE " + condition;
    QList<Entry> entries;
    for (const QVariantList &row : run(sql, values)) {
        entries << Entry{row[0].toLongLong(), row[1].toLongLong(), row[2].toLongLong(),
                         row[3].toString(),   row[4].toString(),   row[5].toString(),
                         row[6].toLongLong()};
    }
    return entries;
}

Entry Drive::diagram(const Account &account, qint64 id)
{
    Entry entry = onlyOne(select("id = ? AND NOT folder", {id}));
    account.checkedGroup(entry.groupId);
    return entry;
}

QList<Entry> Drive::diagrams(qint64 groupId, int offset, int count)
{
    return select("grp = ? AND NOT folder ORDER BY modified DESC, id DESC LIMIT ? OFFSET ?",
                  {groupId, count, offset});
}

QList<Entry> Drive::folders(qint64 groupId)
{
    return select("grp = ? AND folder ORDER BY name", {groupId});
}

Entry Drive::folder(qint64 groupId, qint64 id)
{
    return onlyOne(select("grp = ? AND id = ? AND folder", {groupId, id}));
}

bool Drive::isTaken(const Entry &entry)
{
    return !select("grp = ? AND parent = ? AND name = ? AND id != ?",
                   {entry.groupId, entry.parentId, entry.name, entry.id})
                .isEmpty();
}

Entry Drive::create(Entry entry)
{
    const std::lock_guard lock(m_mutex);
    checkName(entry.name);
    if (entry.parentId != 0)
        folder(entry.groupId, entry.parentId);

    const QString title = entry.title();
    const QString extension = entry.name.mid(title.size());
    for (int number = 1; isTaken(entry); ++number)
        entry.name = title + '(' + QString::number(number) + ')' + extension;
    run("INSERT INTO entries (grp, parent, name, text, modified) VALUES (?, ?, ?, ?, ?)",
        {entry.groupId, entry.parentId, entry.name, entry.text,
         QDateTime::currentMSecsSinceEpoch()});
    entry.id = sqlite3_last_insert_rowid(m_database);
    return entry;
}

void Drive::place(const Entry &entry, qint64 groupId, qint64 parentId, const QString &name)
{
    const std::lock_guard lock(m_mutex);
    checkName(name);
    if (parentId != 0)
        folder(groupId, parentId);
    if (isTaken({entry.id, groupId, parentId, name}))
        throw Refusal{403, "fileNameConflict", "A file of this name is already there."};
    run("UPDATE entries SET grp = ?, parent = ?, name = ? WHERE id = ?",
        {groupId, parentId, name, entry.id});
}

void Drive::remove(qint64 id)
{
    run("DELETE FROM entries WHERE id = ?", {id});
}

void Drive::setText(qint64 id, const QString &text, qint64 writtenAt)
{
    run("UPDATE entries SET text = ?1, modified = ?2 WHERE id = ?3 AND modified <= ?2",
        {text, writtenAt, id});
}

void Drive::setPreview(qint64 id, const QString &path)
{
    const std::lock_guard lock(m_mutex);
    run("DELETE FROM objects WHERE key != ? AND key = (SELECT preview FROM entries WHERE id = ?)",
        {path, id});
    run("UPDATE entries SET preview = ? WHERE id = ?", {path, id});
}

void Drive::putObject(const QString &key, const QByteArray &content)
{
    run("REPLACE INTO objects VALUES (?, ?)", {key, content});
}

QByteArray Drive::object(const QString &key)
{
    return onlyOne(run("SELECT content FROM objects WHERE key = ?", {key})).first().toByteArray();
}

void Drive::removeObject(const QString &key)
{
    run("DELETE FROM objects WHERE key = ?", {key});
}

} // namespace online
