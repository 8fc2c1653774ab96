#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

/// Turns a body, as it arrives, back into what its Content-Encoding stands for: none, "identity",
/// "gzip" or "deflate", with or without the zlib wrapper. A list may name "identity" besides one of
/// them. Any other encoding, and more than one, fails.
class KBodyDecoder
{
public:
    /// Takes pieces of the decoded body; false when a piece cannot be kept.
    using Sink = std::function<bool(const QByteArray &)>;

    /// With a limit, a body that decodes to more than `maxDecodedSize` bytes fails once it has
    /// passed it, before anything beyond it is handed on; 0 is no limit.
    explicit KBodyDecoder(const QByteArray &encoding, qint64 maxDecodedSize = 0);
    ~KBodyDecoder();
    KBodyDecoder(const KBodyDecoder &) = delete;
    KBodyDecoder &operator=(const KBodyDecoder &) = delete;

    /// Hands what `encoded` decodes to on to `sink` in bounded pieces, so that a small body that
    /// unpacks to much never stands in memory whole. False, from then on, when the encoding is
    /// unknown, the bytes are not of it or the sink has failed.
    bool decode(const QByteArray &encoded, const Sink &sink);
    /// False while an encoded body has not come to its end, and after a failure.
    bool isComplete() const;
    bool hasFailed() const { return m_state == Failed; }
    /// Failed, as the decoded body has passed its limit.
    bool isTooLarge() const { return m_tooLarge; }

private:
    enum Format { Identity, Gzip, Deflate, Unknown };
    enum State { Running, Ended, Failed };

    bool inflateInto(const QByteArray &encoded, const Sink &sink);
    bool handOn(const QByteArray &decoded, const Sink &sink);

    Format m_format;
    State m_state = Running;
    qint64 m_maxDecodedSize;
    qint64 m_decodedSize = 0;
    bool m_tooLarge = false;
    QByteArray m_start; ///< Of a "deflate" body, until it tells which kind it is.
    std::unique_ptr<struct z_stream_s> m_stream;
};
