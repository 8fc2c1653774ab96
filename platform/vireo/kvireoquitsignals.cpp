#include "vireo/kvireoquitsignals.h"

#include <QCoreApplication>

#include <sys/eventfd.h>

#include <cerrno>
#include <csignal>

namespace {

/// Counts the signals: writing to it is one of the few things that a handler may do.
int signalCounter()
{
    static const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return descriptor;
}

void countSignal(int /*signal*/)
{
    const int interruptedErrno = errno;
    eventfd_write(signalCounter(), 1);
    errno = interruptedErrno;
}

} // namespace

void KVireoQuitSignals::catchSignals()
{
    signalCounter(); // The handler must not be the one to create it.
    struct sigaction action = {};
    action.sa_handler = countSignal;
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT})
        sigaction(signal, &action, nullptr);
}

KVireoQuitSignals::KVireoQuitSignals()
    : m_notifier(signalCounter(), QSocketNotifier::Read)
{
    catchSignals();
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [] {
        eventfd_t count = 0;
        if (eventfd_read(signalCounter(), &count) == 0)
            QCoreApplication::exit(EXIT_SUCCESS);
    });
}
