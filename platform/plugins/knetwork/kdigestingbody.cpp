#include "knetwork/kdigestingbody.h"

#include <algorithm>

std::unique_ptr<KDigestingBody> KDigestingBody::open(std::unique_ptr<QIODevice> source)
{
    // Qt would gather the whole of a device whose size it cannot know.
    if (!source->open(QIODevice::ReadOnly) || source->isSequential())
        return nullptr;
    std::unique_ptr<KDigestingBody> body(new KDigestingBody(std::move(source)));
    // Unbuffered, so that what Qt reads is what goes out, and nothing is read ahead.
    body->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return body;
}

KDigestingBody::KDigestingBody(std::unique_ptr<QIODevice> source)
    : m_source(std::move(source))
    , m_size(m_source->size())
{
}

bool KDigestingBody::seek(qint64 position)
{
    if (position < 0 || position > m_size || !m_source->seek(position))
        return false;
    QIODevice::seek(position);
    m_position = position;
    // Qt reads a body again from its start when it sends the request again.
    if (position == 0) {
        m_hash.reset();
        m_hashed = 0;
        m_inOrder = true;
    }
    return true;
}

QByteArray KDigestingBody::md5() const
{
    return m_inOrder && m_hashed == m_size ? m_hash.result().toHex() : QByteArray();
}

qint64 KDigestingBody::readData(char *data, qint64 maxSize)
{
    constexpr qint64 kMaxStep = 1 << 30; // What one call of the hash takes.
    const qint64 read = m_source->read(data, std::min({maxSize, m_size - m_position, kMaxStep}));
    if (read == 0 && m_position < m_size)
        return -1; // Cut short since it was opened: Qt would wait for the rest until it timed out.
    if (read <= 0)
        return read;
    if (m_position == m_hashed) {
        m_hash.addData(data, int(read));
        m_hashed += read;
    } else {
        m_inOrder = false;
    }
    m_position += read;
    return read;
}
