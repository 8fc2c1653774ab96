#pragma once

#include "vireo/kvireoaddon.h"
#include "vireo/kvireoquitsignals.h"

#include <vireohost/services/kvireolocalservices.h>

#include <QStringList>

class KVireoApplication;

/// One run of the shell, inside an application object that outlives it.
class KVireoShell
{
public:
    explicit KVireoShell(KVireoApplication &app);
    /// Closes the pages without asking, unloads the add-on and stops the local services. No event
    /// loop may be running.
    ~KVireoShell();

    /// Starts the local services unless the profile names others, loads the add-on, and shows a
    /// window with a tab for each address.
    bool start(const QStringList &addresses, QString *error);

private:
    KVireoApplication &m_app;
    // These end from the bottom up.
    KVireoQuitSignals m_quitSignals;
    KVireoLocalServices m_localServices;
    KVireoAddOn m_addOn;
};
