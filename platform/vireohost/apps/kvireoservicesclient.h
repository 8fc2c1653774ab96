#pragma once

#include <kvireoservices.h>

/// The continuation client of one document application. Replies come from the event loop.
class KVireoServicesClient : public quelm::kvireo::kvireoservicesCobClient
{
public:
    using Services = quelm::kvireo::kvireoservicesCobSvIf;
    using Processor = apache::thrift::async::TAsyncProcessor;

    /// For an application that is reached through messages, in the binary protocol.
    explicit KVireoServicesClient(std::shared_ptr<Processor> processor);
    /// For one that runs inside the shell, and so can also be called directly.
    explicit KVireoServicesClient(const std::shared_ptr<Services> &services);

    /// Null for an application in a process of its own.
    Services *inProcessServices() const { return m_services.get(); }

private:
    std::shared_ptr<Services> m_services;
};
