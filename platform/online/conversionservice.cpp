#include "online/account.h"
#include "online/rendering.h"
#include "online/services.h"

#include <QJsonArray>

namespace online {
namespace {

Reply convert(Drive &drive, const Request &request)
{
    const QJsonObject body = request.json();
    const Account account = Account::bySession(body["encrypted_session"].toString());
    const Entry entry = drive.diagram(account, body["file_id"].toString().toLongLong());
    if (!entry.isMindMap())
        throw Refusal{400, "notMindMap", "Only a mind map can become a presentation."};

    const Topic root = parseOutline(entry.text);
    QJsonArray slides{root.label};
    for (const Topic &branch : root.children)
        slides << branch.label;
    const QString id = QString::number(entry.id);
    const QString url = request.baseUrl() + "/mindline-to-ppt/v1/files/" + id
                        + ".pptx?ticket=" + account.ticket("presentation " + id);
    return Reply::ok({{"url", url}, {"name", entry.title()}, {"slides", slides}});
}

Reply download(Drive &drive, const Request &request)
{
    const Account account = Account::byTicket(request, "presentation " + request.part(1));
    const Entry entry = drive.diagram(account, request.part(1).toLongLong());
    return Reply::file(request.path(), writePresentation(parseOutline(entry.text)));
}

} // namespace

void addConversionService(Router &router, Drive &drive)
{
    router.postFromAnyOrigin("/mindline-to-ppt/v1/convert", on(drive, convert));
    router.get(R"(/mindline-to-ppt/v1/files/(\d+)\.pptx)", on(drive, download));
}

} // namespace online
