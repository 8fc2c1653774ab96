// Speed and memory of the built library in the real shell. The figures are printed, not asserted:
// a case fails only when the work that it measures was not done.

#include "tests/support/suitetest.h"

#include <tsulite/web/kxwebviewcontainer.h>
#include <vireo/kvireoshell.h>
#include <vireohost/tabs/kvireosubpage.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>
#include <zeb/profile.h>
#include <zeb/secretfilter.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWebChannel>
#include <QWebEngineView>

#include <array>
#include <optional>

// Qt's table of hooks for debuggers.
extern Q_CORE_EXPORT quintptr qtHookData[];

/// The other end of the bare channel.
class Echo : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE QString echo(const QString &text) const { return text; }
};

namespace {

constexpr double kMiB = 1 << 20;

/// One page for both sides. Its title tells when a call, or a series of calls, has been answered.
constexpr char kPage[] = R"(<!doctype html><title>page</title><script>
    const ready = window.vireo ? Promise.resolve(() => vireo.call("isDarkSkin")) : new Promise((resolve) => {
        const script = Object.assign(document.createElement("script"), {src: "qrc:///qtwebchannel/qwebchannel.js"});
        script.onload = () => new QWebChannel(qt.webChannelTransport, ({objects}) =>
            resolve(() => new Promise((answered) => objects.echo.echo("isDarkSkin", answered))));
        document.head.append(script);
    });
    async function calls(count, title) {
        const call = await ready;
        for (let i = 0; i < count; ++i) await call();
        document.title = title;
    }
    calls(1, "answered");
</script>)";

/// A figure without a limit stands beside another, to tell more of it.
void print(const char *figure, double value, const char *unit, std::optional<double> limit,
           const QString &detail)
{
    const QString aim =
        limit ? QString::asprintf("(at most %g%s)", *limit, value > *limit ? ", MISSED" : "")
              : QString("(no aim)");
    std::printf("figure: %-34s %6.2f %-3s %s  %s\n", figure, value, unit, qPrintable(aim),
                qPrintable(detail));
}

QString against(double ours, double theirs, const char *unit)
{
    return QString::asprintf("%.3g %s against %.3g %s", ours, unit, theirs, unit);
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

/// The medians of each, taken in turns so that a busy machine is as busy for each.
template<class... Contenders>
std::array<double, sizeof...(Contenders)> race(int rounds, const Contenders &...contenders)
{
    std::array<std::vector<double>, sizeof...(Contenders)> times;
    for (int i = 0; i < rounds; ++i) {
        size_t contender = 0;
        (times[contender++].push_back(contenders()), ...);
    }
    std::array<double, sizeof...(Contenders)> medians{};
    for (size_t contender = 0; contender < times.size(); ++contender) {
        std::ranges::sort(times[contender]);
        medians[contender] = times[contender][rounds / 2];
    }
    return medians;
}

double statusMiB(const QString &field)
{
    const QRegularExpression line(field + R"(:\s+(\d+) kB)");
    return line.match(readFile("/proc/self/status")).captured(1).toDouble() / 1024;
}

/// By how much the resident memory rises, at its highest, during the work.
double growthMiB(const std::function<void()> &work)
{
    QFile resetPeak("/proc/self/clear_refs");
    EXPECT_TRUE(resetPeak.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                && resetPeak.write("5") == 1);
    const double before = statusMiB("VmRSS");
    work();
    return statusMiB("VmHWM") - before;
}

/// Of those made since the first call.
int liveObjects()
{
    enum Hook { AddQObject = 3, RemoveQObject = 4 };
    static std::atomic<int> count = 0;
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(+[](QObject *) { ++count; });
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(+[](QObject *) { --count; });
    return count;
}

class BareView : public QWebEngineView
{
public:
    explicit BareView(const QString &url)
    {
        m_channel.registerObject("echo", &m_echo);
        page()->setWebChannel(&m_channel);
        resize(1200, 760);
        load(url);
        show();
    }

private:
    Echo m_echo;
    QWebChannel m_channel;
};

void waitForTitle(const QWidget &host, const QString &title)
{
    EXPECT_TRUE(waitFor([&] {
        const auto *view = host.inherits("QWebEngineView")
                               ? static_cast<const QWebEngineView *>(&host)
                               : host.findChild<QWebEngineView *>();
        return view && view->title() == title;
    }));
}

class Bench : public SuiteTest
{
protected:
    void startShell()
    {
        m_shell.emplace(*app);
        QString error;
        ASSERT_TRUE(m_shell->start({}, &error)) << qPrintable(error);
    }

    void startWithScriptedPage()
    {
        server.on("GET /*", html(kPage));
        server.on("GET /api/v3/editor/sketchery/*",
                  json(R"({"result": "ok", "url": ")" + server.url("/editor").toUtf8() + "\"}"));
        startShell();
        waitForTitle(*app->currentMainWindow(), "answered");
    }

    void startWithLocalServices()
    {
        QFile::remove(zeb::profile::path("domains.ini"));
        startShell();
    }

    KVireoPage *openDiagram()
    {
        app->currentMainWindow()->openAddress("plugin://pageSketchery_Mind?2&100");
        return app->currentMainWindow()->centralArea()->currentPage();
    }

    PageDriver openEditor()
    {
        PageDriver editor(openDiagram());
        EXPECT_TRUE(editor.waitUntil("document.querySelector('#text:enabled')"));
        return editor;
    }

    void closeDiagram()
    {
        const QPointer<KVireoPage> page = app->currentMainWindow()->centralArea()->currentPage();
        page->initialSubPage()->close();
        EXPECT_TRUE(waitFor([&] { return !page; }));
    }

private:
    std::optional<KVireoShell> m_shell;
};

TEST_F(Bench, RoundTrip)
{
    constexpr int kCalls = 200;
    startWithScriptedPage();
    const KVireoPage *page = openDiagram();
    const BareView bare(server.url("/editor"));
    waitForTitle(*page, "answered");
    waitForTitle(bare, "answered");

    int series = 0;
    const auto callFrom = [&](const QWebEngineView &view) {
        const QString title = QString::number(++series);
        return millisecondsOf([&] {
                   view.page()->runJavaScript(QString("calls(%1, '%2')").arg(kCalls).arg(title));
                   waitForTitle(view, title);
               })
               / kCalls;
    };
    const auto [ours, theirs] = race(
        101, [&] { return callFrom(*page->findChild<QWebEngineView *>()); },
        [&] { return callFrom(bare); });
    print("call / bare QWebChannel echo", ours / theirs, "x", 1.15, against(ours, theirs, "ms"));
}

TEST_F(Bench, Opening)
{
    startWithScriptedPage();
    const auto openOurs = [this] {
        const double time = millisecondsOf([this] { waitForTitle(*openDiagram(), "answered"); });
        closeDiagram();
        return time;
    };
    const auto openBare = [this] {
        std::optional<BareView> bare;
        return millisecondsOf(
            [&] { waitForTitle(bare.emplace(server.url("/editor")), "answered"); });
    };
    const auto [ours, theirs] = race(21, openOurs, openBare);
    print("opening / bare view", ours / theirs, "x", 1.25, against(ours, theirs, "ms"));
}

TEST_F(Bench, Loading)
{
    // The application object is there already, which only makes the add-on's share larger.
    KVireoAddOn addOn;
    QString error;
    const double loading =
        millisecondsOf([&] { EXPECT_TRUE(addOn.load("kvireosketchery", &error)); });
    const double rest = millisecondsOf([this] {
        startWithLocalServices();
        EXPECT_TRUE(PageDriver(app->currentMainWindow()).waitForPage("/diagrams/"));
    });
    print("loading the add-on / first page", 100 * loading / (loading + rest), "%", 5,
          against(loading, loading + rest, "ms"));
    app->closeAllPages();
}

TEST_F(Bench, Export)
{
    constexpr int kSize = 1 << 30;
    startWithScriptedPage();
    server.on("GET /large", bytes(QByteArray(kSize, 'x')));
    PageDriver page(openDiagram());
    ASSERT_TRUE(page.waitForPage("/editor"));

    const QString target = scratchPath("large.pdf");
    const auto timed = [&](const std::function<void()> &download) {
        const double time = millisecondsOf(download);
        EXPECT_EQ(QFileInfo(target).size(), kSize);
        QFile::remove(target);
        return time / 1000;
    };
    const auto exportIt = [&] {
        page.start("downloadOptimized", {{"url", server.url("/large")}, {"savefilename", target}});
        EXPECT_TRUE(waitFor([&] { return QFile::exists(target); }));
    };
    const auto curl = [&] { toolOutput("curl", {"-s", "-o", target, server.url("/large")}); };
    double growth = 0;
    // The export has its file on the disk before it names it; its peer is curl that syncs too.
    const auto [ours, durable, plain] = race(
        5, [&] { return timed([&] { growth = qMax(growth, growthMiB(exportIt)); }); },
        [&] {
            return timed([&] {
                curl();
                toolOutput("sync", {target});
            });
        },
        [&] { return timed(curl); });
    print("1 GiB export / curl, then sync", ours / durable, "x", 1, against(ours, durable, "s"));
    print("1 GiB export / curl -o", ours / plain, "x", std::nullopt, against(ours, plain, "s"));
    print("1 GiB export, growth", growth, "MiB", 64, {});
}

TEST_F(Bench, Upload)
{
    startWithLocalServices();
    PageDriver editor = openEditor();
    const QString file = writeFile("large.bin", {});
    QFile::resize(file, qint64(256 * kMiB));
    editor.listen("onDone");

    const double growth = growthMiB([&] {
        editor.start("uploadLocalFile", {{"localPath", file}, {"callback", "onDone"}});
        EXPECT_EQ(editor.waitForCallback("onDone")["result"], "ok");
    });
    print("256 MiB upload, growth", growth, "MiB", 64, {});
}

TEST_F(Bench, Endurance)
{
    constexpr int kCallsInACycle = 50;
    liveObjects();
    startWithLocalServices();
    const auto measureAfter = [this](int cycles) {
        for (int i = 0; i < cycles; ++i) {
            const int published = events("fabel_sketchery_thumbnail").size();
            PageDriver editor = openEditor();
            editor.evaluate(
                QString("(async () => { for (window.listed = 0; listed < %1; )"
                        "listed += (await vireo.call('getFiles')).result === 'ok'; })()")
                    .arg(kCallsInACycle));
            EXPECT_TRUE(editor.waitUntil(QString("listed === %1").arg(kCallsInACycle)));
            closeDiagram();
            EXPECT_TRUE(waitFor(
                [&] { return events("fabel_sketchery_thumbnail").size() == published + 3; }));
        }
        // The list goes on refreshing for a while, and idle connections linger.
        QDeadlineTimer quiet(std::chrono::seconds(40));
        EXPECT_TRUE(waitFor([&] { return quiet.hasExpired(); }));
        return std::pair(liveObjects(), statusMiB("VmRSS"));
    };

    const auto [objectsBefore, memoryBefore] = measureAfter(20);
    const auto [objectsAfter, memoryAfter] = measureAfter(200);
    print("200 cycles, 10,000 calls: QObjects", objectsAfter - objectsBefore, "", 0,
          QString("%1 after, %2 before").arg(objectsAfter).arg(objectsBefore));
    print("200 cycles, 10,000 calls: memory", memoryAfter / memoryBefore, "x", 1.1,
          against(memoryAfter, memoryBefore, "MiB"));
}

// Each request hands the values of its cookies to reporting, and a page can set a new name at each
// one. The time that a name takes must not grow with the names before it.
TEST_F(Bench, Withholding)
{
    constexpr int kNames = 20000;
    int held = 0;
    const auto holdMore = [&held] {
        return millisecondsOf([&held] {
            for (const int end = held + kNames; held < end; ++held) {
                const QString value =
                    QCryptographicHash::hash(QByteArray::number(held), QCryptographicHash::Sha1)
                        .toHex();
                zeb::secrets::withholdValues("cookie c" + QString::number(held), {value});
                const QString report = zeb::secrets::safeForReport("refused: " + value);
                EXPECT_EQ(report, "refused: (withheld)");
            }
        });
    };
    const double first = holdMore();
    const double second = holdMore();
    print("20,000 more cookie names / the first", second / first, "x", 1.5,
          against(second, first, "ms"));
}

} // namespace

#include "bench.moc"
