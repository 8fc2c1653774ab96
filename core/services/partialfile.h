#pragma once

#include <QFile>

/// The file in which an export grows beside its target until it replaces the target in one step.
///
/// It is named after the target plus ".fbltmp" or, while another transfer holds that name, plus a
/// number and ".fbltmp"; of a name too long for that, the end that does not fit is left out. Every
/// transfer to a target, of this process or of another, the download
/// library's included, keeps to these names and holds its partial file locked while it lives: on
/// Windows through the share mode of the open file, elsewhere through an advisory lock. A file
/// under any of these names that nobody holds is what a crash left: a transfer to the target
/// removes it, and never appends to it. Where the file system has no locks, a transfer goes on
/// unlocked, and takes no file for a leftover, since it might be another's live one. Whatever a
/// partial file does later touches only the file that it created, so two transfers to one target
/// neither mix nor move each other's bytes; a file that it created and gives up, it removes.
class PartialFile
{
public:
    PartialFile() = default;
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    /// Only while it is not open. A symbolic link stands for the file that it names: the partial
    /// file grows beside that file, and replaces it.
    void setTarget(const QString &target);
    QString target() const { return m_target; }

    /// Creates the file afresh.
    bool open();
    bool isOpen() const { return m_file.isOpen(); }
    /// Unbuffered, so that it is the write that fails on a full disk, and not a later flush.
    bool write(const QByteArray &data);

    /// True while its own file is still there under its name.
    bool isIntact() const;
    /// Moves its own file over the target in one step, and is closed. The new file keeps the
    /// permissions of the one that it replaces. False when the file is no longer its own or cannot
    /// be moved; the file is then discarded.
    ///
    /// Its content is on the disk before it bears the target's name, and so is the name before
    /// this returns: a power cut leaves the old file or the new one, never an empty one.
    bool commit();

    enum class Placement { Placed, NameTaken, Failed };
    /// Moves its own file to `name`, which must be free: an existing file is never replaced. On
    /// `NameTaken` it stays open, for another name; on `Failed` it is discarded.
    Placement commitAsNew(const QString &name);
    /// Removes its own file, if it is still there, and is closed.
    void discard();

private:
    enum Creation { Created, NameTaken, Failed };

    Creation create(const QString &name);
    bool isReadyToMove();

    QString m_target;
    QString m_destination; ///< The target, or the file that it links to.
    QString m_name;        ///< Of its own file.
    QFile m_file;
    qint64 m_written = 0;
    qint64 m_writtenBack = 0; ///< Of what was written, the part that the disk was asked to write.
};
