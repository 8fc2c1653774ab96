/*
 * Builds a throwaway world for one test: the fixture isolates the environment, opens a profile in
 * a temporary folder and points the service domains at the scripted server, and only then creates
 * the application. The settings helpers write to ini files of that profile, and the log helpers
 * read back what the run has left in its log folder. The free functions parse JSON, read files and
 * run outside tools for the tests and for the fixture itself.
 */
#include "tests/support/suitetest.h"

#include <tsulite/app/jsonhelper.h>
#include <vireohost/services/kvireolocalservices.h>
#include <vireohost/window/kvireomainwindow.h>
#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <csignal>

// Chromium and Qt keep much until the process ends. The benchmark counts live objects instead.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

// GoogleTest finds `PrintTo` by argument-dependent lookup, so the overloads must be in the
// namespace of Qt's types, which has a name in some builds of Qt.
QT_BEGIN_NAMESPACE

void PrintTo(const QString &text, std::ostream *out)
{
    *out << testing::PrintToString(text.toStdString());
}

void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << testing::PrintToString(bytes.left(2000).toStdString());
}

void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << JsonHelper::convertVariantToString(value).toStdString();
}

void PrintTo(const QJsonValue &value, std::ostream *out)
{
    // Handled before the conversion, which would turn undefined into an invalid QVariant.
    if (value.isUndefined())
        *out << "undefined";
    else
        PrintTo(value.toVariant(), out);
}

void PrintTo(const QJsonObject &object, std::ostream *out)
{
    // Wrapped by hand: the bare object would pick this same overload again and recurse without
    // end.
    PrintTo(QJsonValue(object), out);
}

void PrintTo(const QJsonArray &array, std::ostream *out)
{
    PrintTo(QJsonValue(array), out);
}

QT_END_NAMESPACE

namespace {

QList<QJsonObject> records(const QString &logName)
{
    QList<QJsonObject> found;
    for (const QByteArray &line : readFile(zeb::profile::path("logs/" + logName)).split('\n')) {
        // The split leaves an empty piece after the last newline, and `object` would fail the test
        // on it.
        if (!line.isEmpty())
            found << object(line);
    }
    return found;
}

/// The member `payload` of each record whose member `key` is `name`.
QList<QJsonObject> payloads(const QString &logName, const QString &key, const QString &name,
                            const QString &payload)
{
    QList<QJsonObject> found;
    for (const QJsonObject &record : records(logName)) {
        // A match without the payload member still adds an empty object, so the number of results
        // is the number of matching records.
        if (record[key] == name)
            found << record[payload].toObject();
    }
    return found;
}

// Fatal assertions need a void function and leave only that one, so `writeFile` still returns its
// path after a failure here.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(content), content.size());
}

// Has to run before the application is constructed, since Qt chooses its platform plugin from the
// environment at that point.
void isolateEnvironment(const QTemporaryDir &root)
{
    for (const char *folder : {"home/Desktop", "scratch", "runtime"})
        QDir(root.path()).mkpath(folder);
    // Qt expects the runtime folder to be open to its owner alone and warns about other
    // permissions.
    QFile::setPermissions(root.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.filePath("home").toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toUtf8());
    // The XDG variables take precedence over the defaults under HOME, so inherited values would
    // lead out of the temporary home.
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(name);
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("KVIREO_TEST_PLATFORM", "offscreen").toUtf8());

    const QString opener = root.filePath("bin/xdg-open");
    // Appends its arguments, joined by spaces, as one line to a log named after the script: a call
    // with `report.pdf` adds that line to bin/xdg-open.log, which `desktopOpened` reads.
    write(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$0.log\"\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
    // Placed first, so that the script is found before an installed xdg-open; the rest stays for
    // tools such as gzip.
    qputenv("PATH", root.filePath("bin").toUtf8() + ':' + qgetenv("PATH"));
}

} // namespace

QJsonValue parsed(const QByteArray &json)
{
    // The wrapper lets a bare value through, as a document has an array or an object at its top:
    // `5` is parsed as `[5]` and comes back as its first element. Empty or broken text gives no
    // element and `1,2` gives two, so both fail the check.
    const QJsonArray wrapper = QJsonDocument::fromJson('[' + json + ']').array();
    EXPECT_EQ(wrapper.size(), 1) << "not JSON: " << json.toStdString();
    return wrapper.first();
}

QJsonObject object(const QByteArray &json)
{
    return parsed(json).toObject();
}

// A file that cannot be opened reads as empty, which lets the log readers run before anything has
// been logged.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesBeside(const QString &path)
{
    return QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                           QDir::Name);
}

QByteArray toolOutput(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.write(input);
    // A tool that reads its input to the end would otherwise wait until the time limit.
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(120'000) && tool.exitCode() == 0)
        << qPrintable(program) << ": " << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput();
}

HttpReply gzipBomb(const QString &folder, qint64 unpacked)
{
    const QString source = folder + "/zeros";
    QFile zeros(source);
    // Extends the file without passing the zeros through this process; gzip then reads them from
    // disk, and only the packed body is held.
    EXPECT_TRUE(zeros.open(QIODevice::WriteOnly) && zeros.resize(unpacked));
    zeros.close();
    HttpReply packed = bytes(toolOutput("gzip", {"-c", "-1", source}));
    QFile::remove(source);
    packed.headers.insert("Content-Encoding", "gzip");
    return packed;
}

double peakMemoryMiB()
{
    QFile status("/proc/self/status");
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Members are destroyed in reverse order, so the services and the application go before the folder
// that holds their files. Qt needs `argc` and `argv` to stay valid as long as the application,
// hence they are kept here.
struct SuiteTest::Private
{
    QTemporaryDir root;
    int argc = 1;
    char name[6] = "vireo";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<KVireoApplication> app;
    std::unique_ptr<KVireoLocalServices> localServices;
    QPointer<KVireoMainWindow> window;
};

SuiteTest::SuiteTest()
    : d(std::make_unique<Private>())
{
    static bool used = false;
    // The exchange returns the old value, false for the first fixture and true for a second one.
    // The environment, the signal handling and the application belong to the process, so a second
    // test could not start afresh.
    if (std::exchange(used, true))
        qFatal("Each test needs a process of its own: use CTest, or a filter that picks one.");

    // Otherwise a write to a socket or pipe whose other end has closed would end the process
    // instead of returning an error.
    std::signal(SIGPIPE, SIG_IGN);
    isolateEnvironment(d->root);
    EXPECT_TRUE(zeb::profile::open(d->root.filePath("profile")));
    for (const char *key : {"sketchery", "drive", "vip", "plus", "personalaibus", "fabelapiquelm",
                            "sketcheryquelmthumb", "fabelclientweb", "get", "ostcnnimbyx"})
        setDomain(key, server.url());
    setDomain("plussvr", server.url("/"));

    d->app = std::make_unique<KVireoApplication>(d->argc, d->argv);
    app = d->app.get();
}

SuiteTest::~SuiteTest()
{
    // Runs while `d` still holds the application and the services, as members are destroyed after
    // this body.
    app->closeAllPages();
}

void SuiteTest::useLocalServices()
{
    // Drops every domain set so far, those of the test included, so a test that also calls
    // `setDomain` must do so afterwards.
    QFile::remove(zeb::profile::path("domains.ini"));
    d->localServices = std::make_unique<KVireoLocalServices>();
    QString error;
    ASSERT_TRUE(d->localServices->start(&error)) << qPrintable(error);
}

void SuiteTest::setDomain(const QString &key, const QString &url)
{
    setProfileValue("domains.ini", "domains/" + key, url);
}

void SuiteTest::setProfileValue(const QString &fileName, const QString &key, const QVariant &value)
{
    zeb::KProfileSettings(fileName).setValue(key, value);
}

QVariant SuiteTest::profileValue(const QString &fileName, const QString &key) const
{
    return zeb::KProfileSettings(fileName).value(key);
}

void SuiteTest::removePlugin(const QString &name)
{
    // Deletes nothing: the plugin's entry is set to false.
    setProfileValue("plugins.ini", "plugins/" + name, false);
}

QString SuiteTest::accountCookie() const
{
    return profileValue("account.ini", "account/cookie").toString();
}

KVireoMainWindow *SuiteTest::window()
{
    // The guarded pointer turns null when the window is deleted, and the next call then makes a
    // new one.
    if (!d->window) {
        d->window = new KVireoMainWindow;
        d->window->show();
    }
    return d->window;
}

QString SuiteTest::scratchPath(const QString &name) const
{
    // For an empty name, the cleaning removes the slash at the end of "scratch/", which leaves the
    // folder itself.
    return QDir::cleanPath(d->root.filePath("scratch/" + name));
}

QString SuiteTest::writeFile(const QString &name, const QByteArray &content) const
{
    write(scratchPath(name), content);
    return scratchPath(name);
}

QString SuiteTest::logText() const
{
    return QString::fromUtf8(readFile(zeb::profile::path("logs/vireo.log")));
}

QList<QJsonObject> SuiteTest::events(const QString &name) const
{
    return payloads("events.jsonl", "name", name, "params");
}

QList<QJsonObject> SuiteTest::monitorRecords() const
{
    return records("monitor.jsonl");
}

QList<QJsonObject> SuiteTest::shellCalls(const QString &call) const
{
    return payloads("shell.jsonl", "call", call, "args");
}

QStringList SuiteTest::desktopOpened() const
{
    return QString::fromUtf8(readFile(d->root.filePath("bin/xdg-open.log")))
        .split('\n', Qt::SkipEmptyParts);
}
