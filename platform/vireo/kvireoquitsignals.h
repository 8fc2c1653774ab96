#pragma once

#include <QSocketNotifier>

/// Turns SIGTERM and SIGINT into the end of all running event loops, those of dialogs included.
class KVireoQuitSignals
{
public:
    /// From now on, a signal is kept until an object of this class and an event loop can act on it.
    /// It needs no application object.
    static void catchSignals();

    KVireoQuitSignals();

private:
    QSocketNotifier m_notifier;
};
