#include "online/services.h"

#include <QFile>

namespace online {
namespace {

Reply webFile(const QString &name)
{
    QFile file(":/web/" + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Refusal{404, "notFound", "There is no such page."};
    return Reply::file(name, file.readAll());
}

} // namespace

void addWebPages(Router &router)
{
    const std::pair<const char *, const char *> pages[] = {
        {"/diagrams/(flow|mind)", "list.html"},   {"/diagrams/editor", "editor.html"},
        {"/diagrams/error", "error.html"},        {"/feedback/pc", "feedback.html"},
        {"/mindline-to-ppt/v1/", "convert.html"},
    };
    for (const auto &page : pages)
        router.get(page.first, [name = page.second](const Request &) { return webFile(name); });
    router.get(R"(/static/([a-z]+\.(css|js)))",
               [](const Request &request) { return webFile(request.part(1)); });
}

} // namespace online
