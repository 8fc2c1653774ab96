/*
 * Sends requests through the manager of the network plug-in to a scripted server and checks both
 * ends: what the server received and what the completion was told. Completions arrive through the
 * event loop, so the helpers send first and then wait. A request is handed over when it is sent,
 * so each one is built anew. Replies held by a gate that stays closed keep a request in flight,
 * for the timeout and for the end of a context or of the manager.
 */
#include "tests/support/suitetest.h"

#include <knetwork/inetworkmanager.h>
#include <zeb/pluginconfig.h>

#include <QCryptographicHash>
#include <QLibrary>

namespace {

class Network : public SuiteTest
{
protected:
    // The library hands the manager out through a pointer argument. It is given back with release
    // and not with delete, also when a test resets the pointer early.
    Network()
    {
        INetworkManager *created = nullptr;
        reinterpret_cast<CreateNetworkManagerFunction>(
            zeb::loadPluginModule("knetwork", {})->resolve("createNetworkManager"))({}, {}, {}, {},
                                                                                    &created);
        network.reset(created, std::mem_fn(&INetworkManager::release));
    }

    std::unique_ptr<INetworkRequest> request(NetworkVerb verb, const QString &path) const
    {
        return network->createRequest(server.url(path), verb, {});
    }

    // Returns the error code, 0 for success. The check right after send makes sure that the
    // completion does not run before send returns, which a caller may rely on. If no completion
    // comes, the wait itself fails the test.
    int errorOf(std::unique_ptr<INetworkRequest> request)
    {
        std::optional<int> error;
        network->send(std::move(request), app,
                      [&error](INetworkReply *reply) { error = reply->errorCode(); });
        EXPECT_FALSE(error) << "the completion came from inside send";
        EXPECT_TRUE(waitFor([&error] { return error.has_value(); }));
        return error.value_or(0);
    }

    std::shared_ptr<INetworkManager> network;
};

TEST_F(Network, SendsEachVerbButNoInjectedHeader)
{
    server.on("*", json("{}"));
    for (const auto &[verb, method] : {std::pair{NetworkVerb::Head, "HEAD"},
                                       {NetworkVerb::Get, "GET"},
                                       {NetworkVerb::Put, "PUT"},
                                       {NetworkVerb::Post, "POST"},
                                       {NetworkVerb::Delete, "DELETE"}}) {
        auto sent = request(verb, "/a");
        // The second value tries to end its line and begin a header of its own. The request must
        // still succeed, only without x-injected as a header. The server lists header names in
        // lower case.
        sent->setHeaders({{"Content-Type", "text/plain"}, {"x-amz-acl", "a\r\nx-injected: 1"}});
        sent->setBody("body", {});
        EXPECT_EQ(errorOf(std::move(sent)), 0) << method;

        const HttpRequest received = server.requests().constLast();
        EXPECT_EQ(received.method, method);
        EXPECT_EQ(received.headers["content-type"], "text/plain");
        EXPECT_FALSE(received.headers.contains("x-injected"));
    }
}

TEST_F(Network, TellsTheDigestOfTheBodyThatItSent)
{
    server.on("*", json("{}"));
    // 3 MiB and three bytes, 3,145,731 in all, so reading in blocks of a power of two ends with a
    // partial block.
    const QByteArray content = QByteArray(3 << 20, 'x') + "end";
    const QString path = writeFile("body.bin", content);
    const QByteArray md5 = QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
    const auto sentDigest = [this](std::unique_ptr<INetworkRequest> request) {
        std::optional<QByteArray> digest;
        network->send(std::move(request), app,
                      [&digest](INetworkReply *reply) { digest = reply->sentBodyMd5(); });
        EXPECT_TRUE(waitFor([&digest] { return digest.has_value(); }));
        // "none" stands for a completion that never came, so it cannot be confused with the empty
        // digest of a request without a body.
        return digest.value_or("none");
    };

    auto put = request(NetworkVerb::Put, "/file");
    put->setBodyFromFile(path);
    EXPECT_EQ(sentDigest(std::move(put)), md5);
    auto post = request(NetworkVerb::Post, "/bytes");
    post->setBody(content, {});
    EXPECT_EQ(sentDigest(std::move(post)), md5);
    EXPECT_EQ(sentDigest(request(NetworkVerb::Get, "/nothing")), "");
    // Compared inside EXPECT_TRUE so that a failure does not print both bodies of 3 MiB.
    EXPECT_TRUE(server.requests("PUT /file").value(0).body == content);
}

TEST_F(Network, FailsWhateverIsNoSuccess)
{
    const ScriptedServer foreign;
    server.on("GET /unchanged", json("", 304));
    // The redirect leads to another server. It counts as a failure and is not followed, so the
    // cookie does not get there either.
    server.on("GET /away", redirectTo(foreign.url("/a")));
    server.on("GET /cut", cutOffAfter(10));
    for (const char *path : {"/unchanged", "/away", "/cut", "/missing"}) {
        auto sent = request(NetworkVerb::Get, path);
        sent->setCookies({QNetworkCookie("sid", "secret")});
        EXPECT_NE(errorOf(std::move(sent)), 0) << path;
    }
    EXPECT_TRUE(foreign.requests().isEmpty());

    // A missing file and a device that never ends: both must fail before anything is sent, which
    // the check for PUT requests below confirms.
    for (const QString &path : {scratchPath("missing"), QString("/dev/zero")}) {
        auto upload = request(NetworkVerb::Put, "/upload");
        upload->setBodyFromFile(path);
        EXPECT_NE(errorOf(std::move(upload)), 0);
    }
    EXPECT_TRUE(server.requests("PUT *").isEmpty());

    server.on("GET /stalled", heldBy(Gate(), json("{}")));
    // The timeout is set on the manager and not on a request, so it comes after the requests that
    // should not be hurried.
    network->setTimeout(1);
    EXPECT_NE(errorOf(request(NetworkVerb::Get, "/stalled")), 0);
}

TEST_F(Network, DropsACompletionWithItsContextOrItsManager)
{
    server.on("*", heldBy(Gate(), json("{}")));
    const auto sendFor = [this](QObject *context) {
        // After sendFor returns, only the stored completion owns the witness. Once the weak
        // pointer has expired, the completion has been destroyed and not merely left uncalled.
        const auto witness = std::make_shared<int>();
        const int before = server.requests().size();
        network->send(request(NetworkVerb::Get, "/held"), context,
                      [witness](INetworkReply *) { ADD_FAILURE() << "a late completion"; });
        // Waits until the server has the request, so that what follows meets one in flight.
        EXPECT_TRUE(waitFor([&] { return server.requests().size() > before; }));
        return std::weak_ptr(witness);
    };

    // The temporary context lives until the end of this statement, so it dies just after the
    // request has reached the server.
    const auto orphaned = sendFor(std::make_unique<QObject>().get());
    EXPECT_TRUE(waitFor([&] { return orphaned.expired(); }));

    // At once, since the completion's code may be unloaded next.
    const auto released = sendFor(app);
    network.reset();
    EXPECT_TRUE(released.expired());
}

} // namespace
