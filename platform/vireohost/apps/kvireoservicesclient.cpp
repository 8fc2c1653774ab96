/*
 * Connects a Thrift client to a processor in the same process. A call is serialized into the
 * client's outgoing buffer, moved into a buffer of its own and handed to the processor at once.
 * The reply is queued to the event loop, which moves it into the client's incoming buffer and runs
 * the continuation. The client holds the channel, and the channel holds the processor.
 */
#include "vireohost/apps/kvireoservicesclient.h"

#include <tsulite/app/pendingwork.h>

#include <QObject>

#include <thrift/async/TAsyncChannel.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

apache::thrift::protocol::TProtocolFactory *binaryProtocol()
{
    static apache::thrift::protocol::TBinaryProtocolFactory factory;
    return &factory;
}

// Reading takes the bytes out of `from`, and the reset discards what `to` still held, so
// afterwards `to` contains exactly this one message.
void moveBytes(TMemoryBuffer &from, TMemoryBuffer &to)
{
    const std::string bytes = from.readAsString(from.available_read());
    to.resetBuffer();
    to.write(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

/// Stands for the pipe to another process. It carries calls with their replies, and nothing else.
class LoopbackChannel final : public apache::thrift::async::TAsyncChannel,
                              public std::enable_shared_from_this<LoopbackChannel>
{
public:
    explicit LoopbackChannel(std::shared_ptr<KVireoServicesClient::Processor> processor)
        : m_processor(std::move(processor))
    {
    }

    // There is no connection here that could break or time out.
    bool good() const override { return true; }
    bool error() const override { return false; }
    bool timedOut() const override { return false; }

    void sendMessage(const VoidCallback &, TMemoryBuffer *) override { refuseOneWay(); }
    void recvMessage(const VoidCallback &, TMemoryBuffer *) override { refuseOneWay(); }

    void sendAndRecvMessage(const VoidCallback &onReply, TMemoryBuffer *outgoing,
                            TMemoryBuffer *incoming) override
    {
        // The client has one pair of buffers for all its calls, so each call needs its own.
        const auto request = std::make_shared<TMemoryBuffer>();
        const auto reply = std::make_shared<TMemoryBuffer>();
        const auto in = std::make_shared<TBinaryProtocol>(request);
        const auto out = std::make_shared<TBinaryProtocol>(reply);
        moveBytes(*outgoing, *request);

        // The pointer is weak so that a queued reply does not keep the channel alive.
        // `weak_from_this` needs a shared_ptr that owns the channel, which the client's
        // constructor creates.
        const auto deliver = [channel = weak_from_this(), onReply, reply, incoming] {
            if (channel.expired()) // The client has gone, and `incoming` with it.
                return;
            moveBytes(*reply, *incoming);
            onReply();
        };
        // Holding `in` and `out` keeps both buffers alive for a processor that answers after
        // process() has returned. Because the delivery is queued, the continuation does not run
        // inside the call that caused it, even if the answer comes at once.
        const auto onProcessed = [deliver, in, out](bool /*ok*/) {
            QMetaObject::invokeMethod(tsulite::pendingWork(), deliver, Qt::QueuedConnection);
        };
        m_processor->process(onProcessed, in, out);
    }

private:
    static void refuseOneWay()
    {
        throw apache::thrift::TException("the channel carries no one-way messages");
    }

    std::shared_ptr<KVireoServicesClient::Processor> m_processor;
};

} // namespace

KVireoServicesClient::KVireoServicesClient(std::shared_ptr<Processor> processor)
    : kvireoservicesCobClient(std::make_shared<LoopbackChannel>(std::move(processor)),
                              binaryProtocol())
{
}

// The delegation builds the channel, and the body then keeps the services, since a delegating
// constructor cannot initialize members itself. Calls through the client still travel as messages;
// those through inProcessServices() do not.
KVireoServicesClient::KVireoServicesClient(const std::shared_ptr<Services> &services)
    : KVireoServicesClient(std::make_shared<quelm::kvireo::kvireoservicesAsyncProcessor>(services))
{
    m_services = services;
}
