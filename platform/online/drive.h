#pragma once

#include <QVariantList>

#include <mutex>

struct sqlite3;

namespace online {

class Account;

/// A diagram, or a folder. A flowchart's name ends in ".skm" and a mind map's in ".skf".
struct Entry
{
    bool isMindMap() const { return !name.endsWith(".skm"); }
    QString title() const { return name.contains('.') ? name.section('.', 0, -2) : name; }

    qint64 id = 0;
    qint64 groupId = 0;
    qint64 parentId = 0; ///< 0 at the root.
    QString name;
    QString text = {};
    QString previewPath = {};
    qint64 modified = 0; ///< In milliseconds since 1970.
};

/// Everything that the services keep, in SQLite. What cannot be done is refused with a `Refusal`.
///
/// A new drive holds the flowchart 1, the mind map 2 and the folders 3 and 4 in the personal group,
/// and the folder 5 in the company's.
class Drive
{
public:
    explicit Drive(QString folder);
    ~Drive();

    /// A place for files that are too large for the database.
    QString filePath(const QString &name) const { return m_folder + '/' + name; }

    /// A diagram that the account may see.
    Entry diagram(const Account &account, qint64 id);
    /// The latest first.
    QList<Entry> diagrams(qint64 groupId, int offset, int count);
    QList<Entry> folders(qint64 groupId);
    Entry folder(qint64 groupId, qint64 id);

    /// A name that is taken gets a number.
    Entry create(Entry entry);
    void place(const Entry &entry, qint64 groupId, qint64 parentId, const QString &name);
    void remove(qint64 id);
    /// A text that arrives after a later one is dropped.
    void setText(qint64 id, const QString &text, qint64 writtenAt);
    void setPreview(qint64 id, const QString &path);

    void putObject(const QString &key, const QByteArray &content);
    QByteArray object(const QString &key);
    void removeObject(const QString &key);

private:
    QList<QVariantList> run(const char *sql, const QVariantList &values = {});
    QList<Entry> select(const QByteArray &condition, const QVariantList &values);
    bool isTaken(const Entry &entry);
    void createTables();

    QString m_folder;
    sqlite3 *m_database = nullptr;
    std::recursive_mutex m_mutex;
};

} // namespace online
