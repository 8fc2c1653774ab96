#include "kfabelbase/ikfabelbase.h"
#include "kfabelbase/kfabelnetwork.h"
#include "kfabelbase/kfabeluserinfo.h"

#include <QCryptographicHash>
#include <QUrl>

namespace {

class KFabelBase final : public IKFabelBase
{
public:
    QString signQuery(const QString &text) override
    {
        const QByteArray digest =
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
        return "data=" + QUrl::toPercentEncoding(text) + "&sign=" + digest.toHex();
    }
    QString encode(const QString &text) override { return text.toUtf8().toBase64(); }
    QString decode(const QString &text) override
    {
        return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
    }
};

} // namespace

extern "C" IKFabelBase *GetFabelBase()
{
    static KFabelBase base;
    return &base;
}

extern "C" IKFabelNetWork *GetFabelNetWork()
{
    static KFabelNetWork network;
    return &network;
}

extern "C" IKFabelUserInfo *GetFabelUserInfo()
{
    static KFabelUserInfo userInfo(*GetFabelNetWork());
    return &userInfo;
}
