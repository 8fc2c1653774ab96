#include "vireo/kvireooptions.h"
#include "vireo/kvireoshell.h"

#include <vireohost/kvireoapplication.h>
#include <zeb/profile.h>

#include <cstdio>

namespace {

constexpr int kExitBadUsage = 2;
constexpr int kExitNoDisplay = 3;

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

/// Without one, Qt would abort.
bool hasDisplay()
{
    return !std::ranges::all_of(std::array{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"},
                                qEnvironmentVariableIsEmpty);
}

} // namespace

int main(int argc, char **argv)
{
    KVireoQuitSignals::catchSignals();

    QString error;
    const std::optional options = KVireoOptions::parse(argumentsOf(argc, argv), &error);
    if (!options)
        return fail(error, kExitBadUsage);
    if (options->showsHelp) {
        std::fputs(qUtf8Printable(KVireoOptions::usage()), stdout);
        return EXIT_SUCCESS;
    }
    // Before the profile, which a first start would create: without a display we touch nothing.
    if (!hasDisplay())
        return fail("there is no display (QT_QPA_PLATFORM=offscreen runs without one)",
                    kExitNoDisplay);
    if (!zeb::profile::open(options->profile, &error))
        return fail(error);

    int argcForQt = 1; // The options are ours, and must not reach Chromium.
    KVireoApplication app(argcForQt, argv);
    KVireoShell shell(app);
    if (!shell.start(options->addresses, &error))
        return fail(error);
    return KVireoApplication::exec();
}
