#include "vireohost/services/kvireolocalservices.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdomainmgr.h>
#include <zeb/dirs.h>
#include <zeb/profile.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <unistd.h>

namespace {

constexpr int kStartLimitMs = 30'000;
constexpr int kStopLimitMs = 3'000;

/// A terminal's Ctrl+C must reach only the shell, which needs the services while it closes.
class ProcessInOwnGroup : public QProcess
{
    void setupChildProcess() override { setpgid(0, 0); }
};

QMap<QString, QString> parseDomains(const QByteArray &line)
{
    QMap<QString, QString> domains;
    const QJsonObject object = JsonHelper::convertByteArrayToQJson(line);
    for (auto it = object.begin(); it != object.end(); ++it)
        domains.insert(it.key(), it.value().toString());
    return domains;
}

} // namespace

KVireoLocalServices::KVireoLocalServices()
    : m_process(std::make_unique<ProcessInOwnGroup>())
{
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

KVireoLocalServices::~KVireoLocalServices()
{
    stop();
}

bool KVireoLocalServices::start(QString *error)
{
    m_process->start(zeb::dirs::frameworks("vireo-online"), {"--profile", zeb::profile::path()});
    const bool hasStarted = m_process->waitForStarted(kStartLimitMs);
    const QMap<QString, QString> domains = parseDomains(hasStarted ? readFirstLine() : "");
    if (domains.isEmpty()) {
        if (error) {
            *error = "cannot start the local services: "
                     + (hasStarted ? "they have named no addresses" : m_process->errorString());
        }
        stop();
        return false;
    }

    const KCoreApplication *app = KCoreApplication::instance();
    if (app && app->getDomainMgr())
        app->getDomainMgr()->setLocalDomains(domains);
    return true;
}

QByteArray KVireoLocalServices::readFirstLine()
{
    const QDeadlineTimer deadline(kStartLimitMs);
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return m_process->readLine();
}

void KVireoLocalServices::stop()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->closeWriteChannel();
    m_process->terminate();
    if (!m_process->waitForFinished(kStopLimitMs)) {
        m_process->kill();
        m_process->waitForFinished();
    }
}
