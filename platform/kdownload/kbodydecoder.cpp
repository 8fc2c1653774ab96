#include "kdownload/kbodydecoder.h"

#include <QByteArrayList>

#define ZLIB_CONST
#include <zlib.h>

#include <utility>

namespace {

constexpr int kPieceSize = 256 << 10;
constexpr int kZlibWindow = 15;
constexpr int kGzipWindow = kZlibWindow + 16;
constexpr int kRawWindow = -kZlibWindow;

/// The first two bytes of a zlib stream name the method 8 and are a multiple of 31.
bool startsLikeZlib(const QByteArray &data)
{
    constexpr int kDeflateMethod = 8;
    return data.size() >= 2 && (data[0] & 0x0f) == kDeflateMethod
           && ((uchar(data[0]) << 8) | uchar(data[1])) % 31 == 0;
}

/// The codings that a field, or the fields of that name combined, list, without "identity", which
/// stands for none.
QByteArrayList codingsOf(const QByteArray &encoding)
{
    QByteArrayList codings;
    for (const QByteArray &member : encoding.split(',')) {
        const QByteArray name = member.trimmed().toLower();
        if (!name.isEmpty() && name != "identity")
            codings << name;
    }
    return codings;
}

} // namespace

KBodyDecoder::KBodyDecoder(const QByteArray &encoding, qint64 maxDecodedSize)
    : m_maxDecodedSize(maxDecodedSize)
{
    const QByteArrayList codings = codingsOf(encoding);
    const QByteArray name = codings.value(0);
    m_format = codings.isEmpty()                    ? Identity
               : codings.size() > 1                 ? Unknown
               : name == "gzip" || name == "x-gzip" ? Gzip
               : name == "deflate"                  ? Deflate
                                                    : Unknown;
    if (m_format == Unknown)
        m_state = Failed;
}

KBodyDecoder::~KBodyDecoder()
{
    if (m_stream)
        inflateEnd(m_stream.get());
}

bool KBodyDecoder::decode(const QByteArray &encoded, const Sink &sink)
{
    if (m_state == Failed || encoded.isEmpty())
        return m_state != Failed;
    if (m_format == Identity) {
        if (!handOn(encoded, sink))
            m_state = Failed;
        return m_state != Failed;
    }
    if (m_state == Ended || !inflateInto(encoded, sink)) // Nothing may follow the end.
        m_state = Failed;
    return m_state != Failed;
}

bool KBodyDecoder::isComplete() const
{
    return m_format == Identity ? m_state != Failed : m_state == Ended;
}

bool KBodyDecoder::inflateInto(const QByteArray &encoded, const Sink &sink)
{
    QByteArray input = encoded;
    if (!m_stream) {
        // Servers send "deflate" with the zlib wrapper, as they should, or without. Its first two
        // bytes tell, and a read may bring only one.
        if (m_format == Deflate) {
            m_start += encoded;
            if (m_start.size() < 2)
                return true;
            input = std::exchange(m_start, {});
        }
        const int window = m_format == Gzip        ? kGzipWindow
                           : startsLikeZlib(input) ? kZlibWindow
                                                   : kRawWindow;
        m_stream = std::make_unique<z_stream>();
        if (inflateInit2(m_stream.get(), window) != Z_OK) {
            m_stream.reset();
            return false;
        }
    }
    z_stream &stream = *m_stream;
    stream.next_in = reinterpret_cast<const Bytef *>(input.constData());
    stream.avail_in = uInt(input.size());
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            return true; // All taken, and nothing more to give.
        if (status != Z_OK && status != Z_STREAM_END)
            return false;
        const int produced = piece.size() - int(stream.avail_out);
        if (produced > 0 && !handOn(piece.left(produced), sink))
            return false;
        if (status == Z_STREAM_END) {
            m_state = Ended;
            return stream.avail_in == 0; // Nothing may follow the end.
        }
        if (stream.avail_in == 0 && stream.avail_out > 0)
            return true;
    }
}

bool KBodyDecoder::handOn(const QByteArray &decoded, const Sink &sink)
{
    m_decodedSize += decoded.size();
    if (m_maxDecodedSize > 0 && m_decodedSize > m_maxDecodedSize) {
        m_tooLarge = true;
        return false;
    }
    return sink(decoded);
}
