/*
 * Runs the shell from the start of its services to its farewell. start() brings up the local
 * services, the add-on and the window in that order, and stops at the first failure. The
 * destructor closes the pages and gives their last transfers up to about three seconds. Only then
 * do the members end, so the add-on's library is still loaded meanwhile.
 */
#include "vireo/kvireoshell.h"

#include <tsulite/app/kdomainmgr.h>
#include <tsulite/app/pendingwork.h>
#include <vireohost/kvireoapplication.h>
#include <vireohost/window/kvireomainwindow.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

constexpr char kAddOnName[] = "kvireosketchery";
constexpr auto kLongestFarewell = 3s;
constexpr auto kPollInterval = 10ms;

bool hasPendingTransfers()
{
    // A timer among the children is no transfer, and counting one could hold up the end until the
    // deadline.
    return std::ranges::any_of(tsulite::pendingWork()->children(),
                               [](QObject *work) { return !qobject_cast<QTimer *>(work); });
}

/// A closing page publishes its thumbnail. A further signal cuts the wait short.
void waitForPendingTransfers()
{
    if (!hasPendingTransfers())
        return;
    const QDeadlineTimer deadline(kLongestFarewell);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!hasPendingTransfers() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(kPollInterval);
    // The transfers need a running event loop to finish. User input is held back, so that nobody
    // can act on a shell that is ending.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

KVireoShell::KVireoShell(KVireoApplication &app)
    : m_app(app)
{
}

KVireoShell::~KVireoShell()
{
    m_app.closePagesWithoutAsking();
    waitForPendingTransfers();
    m_app.closeAllPages();
}

bool KVireoShell::start(const QStringList &addresses, QString *error)
{
    // An existing domains file skips the local services altogether.
    if (!KDomainMgr::hasDomainsFile() && !m_localServices.start(error))
        return false;
    if (!m_addOn.load(kAddOnName, error))
        return false;

    auto *window = new KVireoMainWindow;
    window->show();
    for (const QString &address : addresses) {
        if (!window->openAddress(address)) {
            *error = QString("cannot open \"%1\"").arg(address);
            return false;
        }
    }
    return true;
}
