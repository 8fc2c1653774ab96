#include "online/account.h"
#include "online/rendering.h"
#include "online/services.h"

#include <QUuid>

namespace online {
namespace {

Entry addressedDiagram(Drive &drive, const Request &request)
{
    return drive.diagram(Account::byCookie(request), request.part(1).toLongLong());
}

Reply editorAddress(Drive &drive, const Request &request)
{
    const Entry entry = addressedDiagram(drive, request);
    const QString query = QString("?file_id=%1&group_id=%2&user_id=%3")
                              .arg(entry.id)
                              .arg(entry.groupId)
                              .arg(Account::byCookie(request).userId);
    return Reply::ok({{"url", request.baseUrl() + "/diagrams/editor" + query}});
}

Reply readContent(Drive &drive, const Request &request)
{
    const Entry entry = addressedDiagram(drive, request);
    return Reply::ok(
        {{"name", entry.title()},
         {"type", entry.isMindMap() ? "mind" : "flow"},
         {"text", entry.text},
         {"mtime", entry.modified},
         {"exportTicket", Account::byCookie(request).ticket("export " + request.part(1))}});
}

Reply writeContent(Drive &drive, const Request &request)
{
    const QJsonObject body = request.json();
    drive.setText(addressedDiagram(drive, request).id, body["text"].toString(),
                  body["mtime"].toVariant().toLongLong());
    return Reply::ok();
}

Reply exportDiagram(Drive &drive, const Request &request)
{
    const Account account = Account::byTicket(request, "export " + request.part(1));
    const Entry entry = drive.diagram(account, request.part(1).toLongLong());
    return Reply::file(request.path(), drawDiagram(entry.text, entry.isMindMap(), request.part(2)));
}

Reply drawPicture(const Request &request)
{
    Account::byCookie(request);
    const QJsonObject body = request.json();
    return Reply::file(".svg", drawDiagram(body["text"].toString(), body["type"] == "mind", "svg"));
}

/// Keeps a text until a new diagram names it as its template.
Reply stageImport(Drive &drive, const Request &request)
{
    Account::byCookie(request);
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    drive.putObject("import/" + id, request.json()["text"].toString().toUtf8());
    return Reply::ok({{"id", id}});
}

} // namespace

void addEditorService(Router &router, Drive &drive)
{
    const std::string editor = "/api/v3/editor/sketchery";
    const std::string file = editor + R"(/(\d+))";
    router.get(file, on(drive, editorAddress));
    router.get(file + "/content", on(drive, readContent));
    router.post(file + "/content", on(drive, writeContent));
    router.get(file + R"(/export\.(png|jpg|svg|pdf))", on(drive, exportDiagram));
    router.post(editor + "/picture", drawPicture);
    router.post(editor + "/imports", on(drive, stageImport));
}

} // namespace online
