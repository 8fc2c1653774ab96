#include "tests/support/filesizelimit.h"
#include "tests/support/rawserver.h"
#include "tests/support/suitetest.h"

#include "core/services/downloads.h"

#include <kdownload/kbodydecoder.h>
#include <kdownload/kdownloadtask.h>

#include <gmock/gmock.h>

#include <QFileInfo>

#include <sys/resource.h>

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
TEST(KBodyDecoder, DecodesABodyThatComesAByteAtATime)
{
    const QByteArray plan = longPlan();
    const QByteArray gzip = toolOutput("gzip", {"-c", "-n"}, plan);
    const QByteArray raw = gzip.mid(10, gzip.size() - 18); // Without gzip's header and trailer.
    const QByteArray zlibWrapped = qCompress(plan).mid(4); // Without Qt's own length.
    for (const auto &[encoding, body] :
         {std::pair{"gzip", gzip}, {"deflate", zlibWrapped}, {"deflate", raw}, {"", plan}}) {
        SCOPED_TRACE(testing::Message() << '"' << encoding << "\", " << body.size() << " bytes");
        KBodyDecoder decoder(encoding);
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

namespace {

class DownloadTask : public SuiteTest
{
protected:
    /// What the task reports, once it has ended.
    std::optional<KDownloadErrorInfo> run(const QString &url, const QString &savePath,
                                          int timeoutMs = 60000)
    {
        KDownloadParams params;
        params.setUrl(url);
        params.setSavePath(savePath);
        params.setTimeout(timeoutMs);
        return run(params);
    }

    std::optional<KDownloadErrorInfo> run(const KDownloadParams &params, QByteArray *body = nullptr)
    {
        bool ended = false;
        std::optional<KDownloadErrorInfo> failure;
        KDownloadTask task;
        QObject::connect(&task, &KDownloadTask::onSuccess, [&] { ended = true; });
        QObject::connect(&task, &KDownloadTask::onError,
                         [&](TASKID, const KDownloadErrorInfo &error) {
                             ended = true;
                             failure = error;
                         });
        task.attach(KDownloadMgr::defaultInstance()->createTask(params));
        task.run();
        EXPECT_TRUE(waitFor([&] { return ended; }));
        if (body)
            *body = task.getData();
        return failure;
    }
};

TEST_F(DownloadTask, SaysWhenItTimedOutOrTheDiskIsFull)
{
    const QString target = writeFile("plan.png", "old");
    server.on("GET /stalled", heldBy(Gate(), bytes(QByteArray(1 << 20, 'x')), 1000));
    const std::optional<KDownloadErrorInfo> stalled = run(server.url("/stalled"), target, 300);
    ASSERT_TRUE(stalled);
    EXPECT_EQ(stalled->errorCode, QNetworkReply::TimeoutError);
    EXPECT_THAT(stalled->description.toStdString(), testing::HasSubstr("timed out"));

    server.on("GET /large", bytes(QByteArray(1 << 20, 'x')));
    const FileSizeLimit limit(1 << 19);
    const std::optional<KDownloadErrorInfo> full = run(server.url("/large"), target);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->errorCode, -1);
    EXPECT_THAT(full->description.toStdString(), testing::HasSubstr("disk is full"));
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(filesBeside(target), QStringList{"plan.png"});
}

// Over its time-out a transfer must move 1 KiB a second on average, though any byte keeps it from
// stalling.
TEST_F(DownloadTask, FailsATrickleThatNeverStalls)
{
    RawServer trickling;
    trickling.trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 100);
    for (const QString &savePath : {QString(), scratchPath("plan.png")}) {
        SCOPED_TRACE(qPrintable(savePath));
        const std::optional<KDownloadErrorInfo> failure =
            run(trickling.url("/plan.png"), savePath, 1000);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->errorCode, QNetworkReply::TimeoutError);
        EXPECT_THAT(failure->description.toStdString(), testing::HasSubstr("less than 1024 bytes"));
    }
    EXPECT_EQ(filesBeside(scratchPath("plan.png")), QStringList());
}

TEST_F(DownloadTask, UnpacksASmallBodyWithoutHoldingWhatItUnpacksTo)
{
    constexpr qint64 kUnpacked = 512 << 20;
    constexpr double kMostGrowthMiB = 64;
    server.on("GET /packed", gzipBomb(scratchPath(), kUnpacked));
    const QString target = scratchPath("plan.png");

    const double before = peakMemoryMiB();
    EXPECT_FALSE(run(server.url("/packed"), target));
    EXPECT_EQ(QFileInfo(target).size(), kUnpacked);
    EXPECT_LT(peakMemoryMiB() - before, kMostGrowthMiB + kAllocatorSlackMiB);
}

// A body kept in memory is measured as it is decoded, and nothing beyond its limit is held.
TEST_F(DownloadTask, FailsABodyInMemoryAsSoonAsItPassesItsLimit)
{
    constexpr double kMostGrowthMiB = 64;
    server.on("GET /packed", gzipBomb(scratchPath(), 256 << 20));
    server.on("GET /plain", bytes(QByteArray(2000, 'x')));
    const struct
    {
        const char *path;
        qint64 limit; ///< 0 for the default.
        bool fits;
    } cases[] = {
        {"/plain", 2000, true}, {"/plain", 1999, false},     {"/plain", 0, true},
        {"/packed", 0, false},  {"/packed", 1 << 20, false},
    };
    const double before = peakMemoryMiB();
    for (const auto &[path, limit, fits] : cases) {
        SCOPED_TRACE(testing::Message() << path << ", limit " << limit);
        KDownloadParams params;
        params.setUrl(server.url(path));
        if (limit > 0)
            params.setMaxBodySize(limit);
        QByteArray body;
        const std::optional<KDownloadErrorInfo> failure = run(params, &body);
        if (fits) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(body.size(), 2000);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->errorCode, QNetworkReply::UnknownContentError);
        EXPECT_THAT(failure->description.toStdString(), testing::HasSubstr("larger than"));
        EXPECT_TRUE(body.isEmpty()) << "a part of the body is not the body";
    }
    EXPECT_LT(peakMemoryMiB() - before, kMostGrowthMiB + kAllocatorSlackMiB);
}

/// Holds the process to `room` bytes of address space more than it has now.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 room)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_AS, &m_before), 0);
        rlimit limit = m_before;
        limit.rlim_cur = rlim_t(addressSpace() + room);
        EXPECT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &m_before); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

private:
    static qint64 addressSpace()
    {
        QFile status("/proc/self/status");
        EXPECT_TRUE(status.open(QIODevice::ReadOnly));
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').value(0).toLongLong() << 10;
        }
        return 0;
    }

    rlimit m_before{};
};

// A sink that runs out of memory fails its download; the exception never unwinds through curl.
TEST_F(DownloadTask, FailsWhenItsBodyCannotBeHeld)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP()
        << "the address sanitizer's allocator ends the process rather than fail to allocate";
#endif
    server.on("GET /packed", gzipBomb(scratchPath(), qint64(1) << 30));
    KDownloadParams params;
    params.setUrl(server.url("/packed"));
    params.setMaxBodySize(qint64(4) << 30);
    std::optional<KDownloadErrorInfo> failure;
    {
        const AddressSpaceLimit limit(256 << 20);
        failure = run(params);
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, QNetworkReply::UnknownContentError);
    EXPECT_THAT(failure->description.toStdString(), testing::HasSubstr("out of memory"));
    server.on("GET /plain", bytes("plain"));
    EXPECT_FALSE(run(server.url("/plain"), {}));
}

} // namespace
