// The suite's online services, for one local account. Prints the base URL of each named service as
// one line of JSON, and runs until its standard input closes.

#include "online/services.h"

#include <zeb/profile.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include <csignal>
#include <iostream>
#include <thread>

using namespace online;

namespace {

QJsonObject domainsAt(const QString &base)
{
    QJsonObject domains{{"plussvr", base + '/'}};
    for (const char *key : {"sketchery", "drive", "vip", "plus", "personalaibus", "fabelapiquelm",
                            "sketcheryquelmthumb", "fabelclientweb", "get", "ostcnnimbyx"})
        domains.insert(key, base);
    return domains;
}

[[noreturn]] void serve()
{
    Drive drive(zeb::profile::path("online"));
    Router router;
    addAccountService(router);
    addDriveService(router, drive);
    addEditorService(router, drive);
    addPreviewService(router, drive);
    addAiHubService(router, drive);
    addConversionService(router, drive);
    addWebPages(router);

    const QString base = router.bind();
    std::cout << QJsonDocument(domainsAt(base)).toJson(QJsonDocument::Compact).constData()
              << std::endl;
    std::thread([&router] { router.listen(); }).detach();

    // Every change is a transaction of its own, so there is nothing to wind up.
    std::cin.ignore(std::numeric_limits<std::streamsize>::max());
    std::_Exit(EXIT_SUCCESS);
}

} // namespace

int main(int argc, char **argv)
try {
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QString error = "usage: vireo-online --profile DIR";
    if (arguments.size() != 3 || arguments[1] != "--profile"
        || !zeb::profile::open(arguments[2], &error))
        throw std::runtime_error(error.toStdString());

    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, SIG_IGN); // The shell gets it too, and needs us while it closes.
    std::signal(SIGTERM, [](int) { std::_Exit(EXIT_SUCCESS); });
    serve();
} catch (const std::exception &error) {
    std::cerr << "vireo-online: " << error.what() << '\n';
    return EXIT_FAILURE;
}
