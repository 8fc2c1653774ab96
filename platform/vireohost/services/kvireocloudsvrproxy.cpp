#include "vireohost/services/kvireocloudsvrproxy.h"

#include "vireohost/services/shellrequests.h"

#include <tsulite/lite/klitestandindlg.h>

#include <thrift/TBase.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

using namespace apache::thrift;
using namespace apache::thrift::protocol;

namespace {

QVariantMap readMap(TProtocol &in);

/// Null for the types that no record of the cloud service uses.
QVariant readValue(TProtocol &in, TType type)
{
    switch (type) {
    case T_BOOL: {
        bool flag = false;
        in.readBool(flag);
        return flag;
    }
    case T_STRING: {
        std::string text;
        in.readString(text);
        return QString::fromStdString(text);
    }
    case T_MAP:
        return readMap(in);
    default:
        in.skip(type);
        return {};
    }
}

QVariantMap readMap(TProtocol &in)
{
    TType keyType = T_STOP;
    TType valueType = T_STOP;
    uint32_t size = 0;
    in.readMapBegin(keyType, valueType, size);
    QVariantMap map;
    for (uint32_t i = 0; i < size; ++i) {
        const QString key = readValue(in, keyType).toString();
        map.insert(key, readValue(in, valueType));
    }
    in.readMapEnd();
    return map;
}

/// The fields as the service would read them from the wire.
QVariantMap fieldsOf(const TBase &record)
{
    TBinaryProtocol wire(std::make_shared<transport::TMemoryBuffer>());
    record.write(&wire);

    std::string name;
    TType type = T_STOP;
    int16_t id = 0;
    QVariantMap fields;
    wire.readStructBegin(name);
    while (wire.readFieldBegin(name, type, id) && type != T_STOP) {
        fields.insert(QString::number(id), readValue(wire, type));
        wire.readFieldEnd();
    }
    return fields;
}

/// The AI settings are the only window that the cloud service is asked for.
void showOrCloseAiSettings(const QVariantMap &ipcFields)
{
    constexpr char kMethodField[] = "2";
    constexpr char kArgumentsField[] = "3";
    const QString title = KVireoCloudSvrProxy::tr("AI Settings");
    if (ipcFields[kMethodField] == "showAISettingWidget")
        KLiteStandInDlg::present(title, ipcFields[kArgumentsField].toMap());
    else if (ipcFields[kMethodField] == "closeAISettingWidget")
        KLiteStandInDlg::dismiss(title);
}

} // namespace

void KVireoCloudSvrProxy::addRoamingFileRecord(const QString &name, const QString &fileId,
                                               const QString &groupId, const QString &parentId,
                                               const QString &appType, const QString &operation,
                                               const QString &status, QObject * /*receiver*/,
                                               const QString & /*replySlot*/)
{
    noteShellRequest("addRoamingFileRecord", {{"name", name},
                                              {"fileId", fileId},
                                              {"groupId", groupId},
                                              {"parentId", parentId},
                                              {"appType", appType},
                                              {"operation", operation},
                                              {"status", status}});
}

void KVireoCloudSvrProxy::delRoamingFileRecord(const TBase &record, QObject * /*receiver*/,
                                               const QString & /*replySlot*/)
{
    noteShellRequest("delRoamingFileRecord", fieldsOf(record));
}

QString KVireoCloudSvrProxy::callByName(const QString &method, QGenericArgument argument,
                                        QObject * /*receiver*/, const QString & /*replySlot*/)
{
    const auto *record = static_cast<const TBase *>(argument.data());
    const QVariantMap fields = record ? fieldsOf(*record) : QVariantMap();
    noteShellRequest(method, fields);
    showOrCloseAiSettings(fields);
    return {};
}
