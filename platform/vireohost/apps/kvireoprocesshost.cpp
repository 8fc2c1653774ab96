/*
 * Keeps one client for each document application. The constructor fills three widget types with
 * clients whose service merely notes the command and answers "ok"; attach() swaps in another
 * client, and cobClient() looks up the current one.
 */
#include "vireohost/apps/kvireoprocesshost.h"

#include "vireohost/apps/kvireoservicesclient.h"

#include <zeb/profile.h>

namespace {

class NotingServices final : public KVireoServicesClient::Services
{
public:
    explicit NotingServices(KVireoPluginWidget::WidgetType type)
        : m_type(type)
    {
    }

    // Replies before it returns. The client still gets the answer later, since its channel
    // delivers replies through the event loop.
    void applyFabelResource(std::function<void(const std::map<std::string, std::string> &)> reply,
                            const std::string &command, const std::string &argument) override
    {
        zeb::profile::recordShellCall("applyFabelResource",
                                      {{"widgetType", int(m_type)},
                                       {"command", QString::fromStdString(command)},
                                       {"argument", QString::fromStdString(argument)}});
        reply({{"result", "ok"}});
    }

private:
    KVireoPluginWidget::WidgetType m_type;
};

} // namespace

KVireoProcessHost::KVireoProcessHost(QObject *parent)
    : QObject(parent)
{
    for (const auto type :
         {KVireoPluginWidget::Scrivo, KVireoPluginWidget::Tabra, KVireoPluginWidget::Slidra}) {
        // The service is passed as a processor, so inProcessServices() stays null for these
        // clients and they are reached through messages alone.
        auto processor = std::make_shared<quelm::kvireo::kvireoservicesAsyncProcessor>(
            std::make_shared<NotingServices>(type));
        attach(type, std::make_unique<KVireoServicesClient>(std::move(processor)));
    }
}

// Defined here because destroying the map's unique_ptr needs the complete client type, which the
// header only declares.
KVireoProcessHost::~KVireoProcessHost() = default;

KVireoServicesClient *KVireoProcessHost::cobClient(KVireoPluginWidget::WidgetType type) const
{
    const auto found = m_clients.find(type);
    return found == m_clients.end() ? nullptr : found->second.get();
}

void KVireoProcessHost::attach(KVireoPluginWidget::WidgetType type,
                               std::unique_ptr<KVireoServicesClient> client)
{
    // The assignment destroys the former client, so a pointer that cobClient() returned for this
    // type earlier is invalid afterwards.
    m_clients[type] = std::move(client);
}
