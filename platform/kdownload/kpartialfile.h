#pragma once

#include <QFile>

#include <sys/types.h>

/// The file in which one transfer's body grows beside its target until it replaces the target.
///
/// It is named after the target plus ".fbltmp" or, while another transfer of this process holds
/// that name, plus a number and ".fbltmp". It is always created afresh: a file that a crash left
/// under the name is removed first, and never appended to. Whatever it does later touches only the
/// file that it created, so two transfers to one target neither mix nor move each other's bytes.
class KPartialFile
{
public:
    explicit KPartialFile(const QString &target = {});
    ~KPartialFile();
    KPartialFile(const KPartialFile &) = delete;
    KPartialFile &operator=(const KPartialFile &) = delete;

    /// Only while it is not open.
    void setTarget(const QString &target);
    QString target() const { return m_target; }

    bool open();
    bool isOpen() const { return m_file.isOpen(); }
    /// Unbuffered, so that it is the write that fails on a full disk, and not a later flush.
    bool write(const QByteArray &data);
    /// What has been written.
    qint64 size() const { return m_file.pos(); }
    QString fileName() const { return m_file.fileName(); }
    QString errorString() const { return m_file.errorString(); }

    /// True while its own file is still there under its name.
    bool isIntact() const;
    /// Moves its own file over the target in one step, and is closed. False when the file is no
    /// longer its own or cannot be moved; the file is then discarded.
    bool commit();
    /// Removes its own file, if it is still there, and is closed.
    void discard();

private:
    bool create(const QString &name);

    QString m_target;
    QFile m_file;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
