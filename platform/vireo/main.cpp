#include "vireo/kvireooptions.h"
#include "vireo/kvireoshell.h"

#include <vireohost/kvireoapplication.h>
#include <zeb/profile.h>

#include <QLockFile>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kExitBadUsage = 2;
constexpr int kExitNoDisplay = 3;
constexpr int kExitProfileInUse = 4;

int fail(const QString &reason, int exitCode = EXIT_FAILURE)
{
    std::fprintf(stderr, "vireo: %s\n", qUtf8Printable(reason.simplified()));
    return exitCode;
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

/// Qt aborts when it cannot reach its display. X's is opened here first, by the same variable as
/// Qt opens it; another platform is taken at its variables' word.
bool canOpenDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool usesX = platform.isEmpty() ? !qEnvironmentVariableIsEmpty("DISPLAY")
                                                || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                          : platform.startsWith("xcb");
    if (!usesX)
        return true;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opened;
}

} // namespace

int main(int argc, char **argv)
{
    KVireoQuitSignals::catchSignals();
    // A file-size limit then fails a write as a full disk does, and ends nothing.
    std::signal(SIGXFSZ, SIG_IGN);

    QString error;
    const std::optional options = KVireoOptions::parse(argumentsOf(argc, argv), &error);
    if (!options)
        return fail(error, kExitBadUsage);
    if (options->showsHelp) {
        std::fputs(qUtf8Printable(KVireoOptions::usage()), stdout);
        return EXIT_SUCCESS;
    }
    // Before the profile, which a first start would create: without a display we touch nothing.
    if (!canOpenDisplay())
        return fail(QString("cannot open the display \"%1\" (QT_QPA_PLATFORM=offscreen runs "
                            "without one)")
                        .arg(qEnvironmentVariable("DISPLAY")),
                    kExitNoDisplay);
    if (!zeb::profile::open(options->profile, &error))
        return fail(error);
    // One shell to a profile: two would write its files over each other. Only a shell that has
    // ended lets go of it, however long this one runs.
    QLockFile profileLock(zeb::profile::path("vireo.lock"));
    profileLock.setStaleLockTime(0);
    if (!profileLock.tryLock()) {
        qint64 pid = 0;
        QString host, application;
        if (profileLock.error() != QLockFile::LockFailedError
            || !profileLock.getLockInfo(&pid, &host, &application))
            return fail(QString("cannot lock the profile \"%1\"").arg(zeb::profile::path()));
        return fail(QString("the profile \"%1\" is in use by another shell (process %2)")
                        .arg(zeb::profile::path(), QString::number(pid)),
                    kExitProfileInUse);
    }

    int argcForQt = 1; // The options are ours, and must not reach Chromium.
    KVireoApplication app(argcForQt, argv);
    KVireoShell shell(app);
    if (!shell.start(options->addresses, &error))
        return fail(error);
    return KVireoApplication::exec();
}
