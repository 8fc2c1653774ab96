// The script method that encrypts a page's payload for the store's servers.

#include "storelib/script/kfabelcommonjsapi.h"

#include "core/services/formencoding.h"

#include <tsulite/crypto/kaesencrypt.h>
#include <tsulite/crypto/krsaencrypt.h>
#include <zeb/settings.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kAesKeyLength = 32;
constexpr char kKeyVersion[] = "20160113";

QVariantMap failure(const char *message)
{
    return {{"encrypted", "error"}, {"msg", message}};
}

QVariantMap encrypt(const QString &payload, bool urlEncode)
{
    if (payload.isEmpty())
        return failure("param error");
    QByteArray key;
    if (!KAesEncrypt::generateAesKey(kAesKeyLength, key))
        return failure("generateAesKey error");
    QString encryptedKey;
    if (!KRsaEncrypt::rsaEncrypt(zeb::secret("storeRsaPublicKey"), key, encryptedKey))
        return failure("rsaEncrypt error");

    // The servers expect this vector. It does no harm, because no key is used twice.
    const QByteArray iv(KAesEncrypt::kBlockSize, 0);
    QString encryptedPayload;
    if (!KAesEncrypt::aesEncryptCBCMode(key, iv, payload.toUtf8(), encryptedPayload))
        return failure("aesEncrypt error");

    return {{"encrypted", "ok"},
            {"kv", kKeyVersion},
            {"sk", urlEncode ? percentEncoded(encryptedKey) : encryptedKey},
            {"len", QString::number(payload.size())},
            {"en", urlEncode ? percentEncoded(encryptedPayload) : encryptedPayload}};
}

} // namespace

void KFabelCommonJsApi::rsaAesEncrypt(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    const QJsonDocument payload(QJsonObject::fromVariantMap(args["data"].toMap()));
    setResult(context, encrypt(QString::fromUtf8(payload.toJson()), args["urlEncode"].toBool()));
}
