#pragma once

#include <functional>
#include <map>
#include <string>

class KVireoServicesClient;

using HostServiceResult = std::map<std::string, std::string>;
/// Runs when the reply is there. `receive` reads it, and throws what Thrift reports of it.
using HostServiceCallback = std::function<void(const std::function<HostServiceResult()> &receive)>;

/// The client of the document application that the user is working in or was last, or null.
KVireoServicesClient *findServicesCobClient();

/// Sends a command to the client's application, whether that runs in this process or in another.
void callHostService(KVireoServicesClient &client, const HostServiceCallback &callback,
                     const std::string &command, const std::string &argument);
