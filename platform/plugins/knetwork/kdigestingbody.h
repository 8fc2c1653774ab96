#pragma once

#include <QCryptographicHash>
#include <QIODevice>

#include <memory>

/// A request body that takes the MD5 of its bytes as Qt reads them to send them. Its size is that
/// of its source when it is opened, and it never reads past that.
class KDigestingBody final : public QIODevice
{
public:
    /// Opened, or null when the source cannot be read or has no size.
    static std::unique_ptr<KDigestingBody> open(std::unique_ptr<QIODevice> source);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 position) override;

    /// In lower-case hexadecimal; empty unless every byte has been read once, in order, since the
    /// body was last read from its start.
    QByteArray md5() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    explicit KDigestingBody(std::unique_ptr<QIODevice> source);

    std::unique_ptr<QIODevice> m_source;
    qint64 m_size = 0;
    qint64 m_position = 0;
    qint64 m_hashed = 0; ///< Bytes from the start that the hash holds, unless it is broken.
    bool m_inOrder = true;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};
