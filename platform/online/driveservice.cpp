#include "online/account.h"
#include "online/services.h"

#include <QJsonArray>

namespace online {
namespace {

constexpr int kDefaultPageSize = 100;

QJsonObject describe(const Entry &entry)
{
    return {{"id", entry.id},
            {"storeid", QString("chart-%1").arg(entry.id)},
            {"groupid", entry.groupId},
            {"parentid", entry.parentId},
            {"fname", entry.name},
            {"mtime", entry.modified},
            {"thumbnail", entry.previewPath}};
}

/// Read as it came: decoding alone would turn bytes that are not UTF-8 into another name.
QString nameField(const Request &request, const QByteArray &field)
{
    const QByteArray bytes = request.formBytes(field);
    const QString name = QString::fromUtf8(bytes.constData(), bytes.size()); // A NUL included.
    if (name.toUtf8() != bytes)
        throw Refusal{400, "invalidName", "This name is not valid text."};
    return name;
}

/// The first part of each address here is the group.
qint64 groupOf(const Request &request)
{
    return Account::byCookie(request).checkedGroup(request.part(1).toLongLong());
}

Entry diagramIn(Drive &drive, const Request &request, qint64 id)
{
    Entry entry = drive.diagram(Account::byCookie(request), id);
    if (entry.groupId != groupOf(request))
        throw Refusal{404, "fileNotExists", "The file is not in this place."};
    return entry;
}

Entry addressedDiagram(Drive &drive, const Request &request)
{
    return diagramIn(drive, request, request.part(2).toLongLong());
}

Reply listGroups(Drive &drive, const Request &request)
{
    QJsonArray groups;
    for (const qint64 group : Account::byCookie(request).groups()) {
        QJsonArray folders;
        for (const Entry &folder : drive.folders(group))
            folders << QJsonObject{{"id", QString::number(folder.id)},
                                   {"name", folder.name},
                                   {"parentid", QString::number(folder.parentId)}};
        groups << QJsonObject{{"groupid", QString::number(group)},
                              {"name", Account::groupName(group)},
                              {"folders", folders}};
    }
    return Reply::ok({{"groups", groups}});
}

Reply listFiles(Drive &drive, const Request &request)
{
    const int count = request.query("count").toInt();
    QJsonArray files;
    for (const Entry &entry : drive.diagrams(groupOf(request), request.query("offset").toInt(),
                                             count > 0 ? count : kDefaultPageSize))
        files << describe(entry);
    return Reply::ok({{"files", files}});
}

Reply createFile(Drive &drive, const Request &request)
{
    Entry entry{0, groupOf(request), request.formField("parentid").toLongLong(),
                nameField(request, "name")};
    const QString upload = request.formField("sketchery_def_temp_id");
    if (upload.isEmpty()) {
        entry.text =
            entry.isMindMap() ? "Central topic\n  First idea\n  Second idea\n" : "Start -> End\n";
    } else {
        entry.text = drive.object("import/" + upload);
        drive.removeObject("import/" + upload);
    }
    return Reply::ok(describe(drive.create(entry)));
}

Reply renameFile(Drive &drive, const Request &request)
{
    Entry entry = addressedDiagram(drive, request);
    // The extension is the diagram's kind, which no rename changes.
    QString name = nameField(request, "fname");
    if (name.endsWith(".skm") || name.endsWith(".skf"))
        name.chop(4);
    entry.name = name.isEmpty() ? name : name + (entry.isMindMap() ? ".skf" : ".skm");
    drive.place(entry, entry.groupId, entry.parentId, entry.name);
    return Reply::ok(describe(entry));
}

Reply moveFiles(Drive &drive, const Request &request)
{
    const QJsonObject body = request.json();
    const qint64 group =
        Account::byCookie(request).checkedGroup(body["target_groupid"].toVariant().toLongLong());
    for (const QVariant &id : body["fileids"].toArray().toVariantList()) {
        const Entry entry = diagramIn(drive, request, id.toLongLong());
        drive.place(entry, group, body["target_parentid"].toVariant().toLongLong(), entry.name);
    }
    return Reply::ok();
}

Reply folderPath(Drive &drive, const Request &request)
{
    const Entry entry = addressedDiagram(drive, request);
    QJsonArray path;
    for (qint64 id = entry.parentId; id != 0;) {
        const Entry folder = drive.folder(entry.groupId, id);
        path.prepend(QJsonObject{{"folder_name", folder.name}});
        id = folder.parentId;
    }
    return Reply::ok({{"group_name", Account::groupName(entry.groupId)}, {"path", path}});
}

Reply describeFile(Drive &drive, const Request &request)
{
    return Reply::ok(describe(addressedDiagram(drive, request)));
}

Reply deleteFile(Drive &drive, const Request &request)
{
    const qint64 id = addressedDiagram(drive, request).id;
    drive.setPreview(id, "");
    drive.remove(id);
    return Reply::ok();
}

} // namespace

void addDriveService(Router &router, Drive &drive)
{
    const std::string files = R"(/api/v3/groups/(\d+)/files)";
    const std::string file = files + R"(/(\d+))";
    router.get("/api/groups", on(drive, listGroups));
    router.get(files, on(drive, listFiles));
    router.post(files + "/new_empty", on(drive, createFile));
    router.post(files + "/batch/move", on(drive, moveFiles));
    router.get(file, on(drive, describeFile));
    router.get(file + "/path", on(drive, folderPath));
    router.put(file, on(drive, renameFile));
    router.remove(file, on(drive, deleteFile));
}

} // namespace online
