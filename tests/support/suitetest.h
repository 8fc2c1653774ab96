#pragma once

#include "tests/support/pagedriver.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/waiting.h"

#include <vireohost/kvireoapplication.h>

#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// How GoogleTest shows Qt's values.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QByteArray &bytes, std::ostream *out);
void PrintTo(const QVariant &value, std::ostream *out);
void PrintTo(const QJsonValue &value, std::ostream *out);
void PrintTo(const QJsonObject &object, std::ostream *out);
void PrintTo(const QJsonArray &array, std::ostream *out);
QT_END_NAMESPACE

/// A JSON value from its text, for arguments and expectations.
QJsonValue parsed(const QByteArray &json);
QJsonObject object(const QByteArray &json);

QByteArray readFile(const QString &path);
/// The names in the folder of `path`, sorted.
QStringList filesBeside(const QString &path);
/// What an independent tool prints. Fails the test when the tool does.
QByteArray toolOutput(const QString &program, const QStringList &arguments,
                      const QByteArray &input = {});
/// A small gzip body that unpacks to `unpacked` zeros, made in `folder` without holding them.
HttpReply gzipBomb(const QString &folder, qint64 unpacked);
/// The most that this process has ever held, in MiB.
double peakMemoryMiB();
/// What the address sanitizer's allocator keeps back of what was freed, in MiB: a bound on growth
/// allows that much more.
#ifdef __SANITIZE_ADDRESS__
constexpr double kAllocatorSlackMiB = 128;
#else
constexpr double kAllocatorSlackMiB = 0;
#endif

/// The real platform on a fresh profile and home folder, with the user signed in. Every named
/// service is `server` until a test says otherwise. There is one test to a process: use CTest, or a
/// filter that picks one.
class SuiteTest : public testing::Test
{
protected:
    SuiteTest();
    ~SuiteTest() override;

    /// Starts the local online services and points the domains at them.
    void useLocalServices();
    void setDomain(const QString &key, const QString &url);
    void setProfileValue(const QString &fileName, const QString &key, const QVariant &value);
    QVariant profileValue(const QString &fileName, const QString &key) const;
    void removePlugin(const QString &name);
    /// "name=value"
    QString accountCookie() const;

    /// The main window, shown on first use.
    KVireoMainWindow *window();

    /// A path in a folder that is empty at first.
    QString scratchPath(const QString &name = {}) const;
    QString writeFile(const QString &name, const QByteArray &content) const;

    QString logText() const;
    /// The "params" of the data-collection events of that name.
    QList<QJsonObject> events(const QString &name) const;
    QList<QJsonObject> monitorRecords() const;
    /// The "args" of those entries of "shell.jsonl".
    QList<QJsonObject> shellCalls(const QString &call) const;
    /// What has reached xdg-open, which here only takes notes.
    QStringList desktopOpened() const;

    KVireoApplication *app = nullptr;
    ScriptedServer server;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
