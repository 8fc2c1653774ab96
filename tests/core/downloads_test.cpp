#include "tests/support/suitetest.h"

#include "core/services/downloads.h"

#include <kdownload/kdownloadtask.h>

#include <optional>

namespace {

/// A finished reply that carries nothing but its headers.
class Headers : public QNetworkReply
{
public:
    Headers(const std::optional<QByteArray> &encoding, qint64 length)
    {
        if (encoding)
            setRawHeader("Content-Encoding", *encoding);
        setHeader(QNetworkRequest::ContentLengthHeader, length);
        open(ReadOnly);
        setFinished(true);
    }

    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// The add-on and the suite's download library each have their own check, and they agree.
TEST(Replies, AreCutShortWhenTheyBringLessThanTheyAnnouncedWithoutAnEncoding)
{
    constexpr qint64 kAnnounced = 2000;
    const struct
    {
        std::optional<QByteArray> encoding;
        qint64 received;
        bool cutShort;
    } cases[] = {
        {std::nullopt, 1000, true}, {std::nullopt, kAnnounced, false},
        {"identity", 1000, true},   {" Identity ", 1000, true},
        {"", 1000, true},           {"identity", kAnnounced, false},
        {"gzip", 1000, false}, // It unpacks to something else.
        {"deflate", 1000, false},
    };
    for (const auto &[encoding, received, cutShort] : cases) {
        SCOPED_TRACE(encoding ? '"' + encoding->toStdString() + '"' : "none");
        const Headers reply(encoding, kAnnounced);
        EXPECT_EQ(isTruncated(reply, received), cutShort) << received;
        EXPECT_EQ(isCutShort(reply, received), cutShort) << received;
    }
}

QByteArray longPlan()
{
    QByteArray plan;
    for (int i = 0; i < 100'000; ++i)
        plan += char('a' + i * 7 % 26);
    return plan;
}

// A read brings what the network has: a body may come a byte at a time.
TEST(BodyDecoder, DecodesABodyThatComesAByteAtATime)
{
    const QByteArray plan = longPlan();
    const QByteArray gzip = toolOutput("gzip", {"-c", "-n"}, plan);
    const QByteArray raw = gzip.mid(10, gzip.size() - 18); // Without gzip's header and trailer.
    const QByteArray zlibWrapped = qCompress(plan).mid(4); // Without Qt's own length.
    for (const auto &[encoding, body] :
         {std::pair{"gzip", gzip}, {"deflate", zlibWrapped}, {"deflate", raw}, {"", plan}}) {
        SCOPED_TRACE(testing::Message() << '"' << encoding << "\", " << body.size() << " bytes");
        BodyDecoder decoder(encoding);
        QByteArray decoded;
        const auto keep = [&decoded](const QByteArray &piece) {
            decoded += piece;
            return true;
        };
        bool isDecoded = true;
        for (int at = 0; isDecoded && at < body.size() - 1; ++at)
            isDecoded = decoder.decode(body.mid(at, 1), keep);
        EXPECT_EQ(decoder.isComplete(), QByteArray(encoding).isEmpty()) << "before its last byte";
        EXPECT_TRUE(isDecoded && decoder.decode(body.right(1), keep));
        EXPECT_TRUE(decoder.isComplete());
        EXPECT_TRUE(decoded == plan);
    }
}

} // namespace
