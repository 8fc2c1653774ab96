// Publishing the thumbnail of a page that closes, in three steps: the service draws it, the object
// store keeps it, and the store service learns its address.

#include "service/thumbnails.h"

#include "core/pages/kvireosketcherypage.h"
#include "core/services/account.h"
#include "core/services/formencoding.h"
#include "core/services/guardedcalls.h"
#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "core/services/serviceurls.h"
#include "core/services/storemodules.h"
#include "service/kencryptedsessionmgr.h"
#include "service/kvireosketcheryhelper.h"
#include "service/servicereply.h"

#include <tsulite/app/kcoreapplication.h>
#include <tsulite/app/kdcinfoc.h>
#include <tsulite/app/kloginservice.h>
#include <zeb/settings.h>

#include <QBuffer>
#include <QEvent>
#include <QImageReader>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

namespace {

// The services expect this as "plgVersion" too.
constexpr char kPluginName[] = "kvireofabelinsertsketchery";
constexpr char kBucket[] = "quelm-fabel-collection";
constexpr char kImageFormat[] = "png";
/// A thumbnail is small: a header that claims more is not decoded.
constexpr qint64 kMostThumbnailPixels = 4096 * 4096;

struct Step
{
    ThumbnailEventKind eventKind;
    const char *action;
    int timeoutMs;
};

constexpr Step kGenerate{ThumbnailEventKind::Thumbnail, "generator", 30000};
constexpr Step kUpload{ThumbnailEventKind::Upload, "ostupload", 6000};
constexpr Step kAnnounce{ThumbnailEventKind::PreviewData, "update", 5000};

void reportStep(const Step &step, const QString &kind, int result = 200,
                const QString &reason = "ok")
{
    postSketcheryEvent(step.eventKind, {{"workboard", kind},
                                        {"membership", getMembershipType()},
                                        {"result", QString::number(result)},
                                        {"reason", reason},
                                        {"action", step.action}});
}

IKFabelNetWork::Failure failureReporter(QObject *client, const Step &step, const QString &kind)
{
    return guarded(client, [step, kind](const kfabelresnetwork::DownloadFailInfo &failure) {
        reportStep(step, kind, failure.errorCode, failure.description);
    });
}

/// The service may answer a failure with a body of its own and a success status, which would take
/// the place of the last good thumbnail: only a picture that decodes whole is published.
bool isPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kImageFormat);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMostThumbnailPixels)
        return false;
    return !reader.read().isNull();
}

QString objectKey(const QString &userId)
{
    return "sketchery/preview/" + userId;
}

/// A chain goes on only for the user who began it: the store network sends whoever is signed in.
bool isSignedIn(const QString &userId)
{
    const KCoreApplication *app = KCoreApplication::instance();
    const KLoginService *login = app ? app->loginService() : nullptr;
    if (!login || !login->isLoggedIn())
        return false;
    KLoginUserInfo user;
    login->fillUserInfo(user);
    return user.userId == userId;
}

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

void postSketcheryEvent(ThumbnailEventKind kind, const EventParams &fields)
{
    if (kind == ThumbnailEventKind::RibbonClick)
        postPageEvent("fabel_sketchery_ribbon_click", fields);
    else if (kind >= ThumbnailEventKind::Thumbnail && kind <= ThumbnailEventKind::OtherStep)
        postPageEvent("fabel_sketchery_thumbnail", fields);
}

QString makeRmspValue(const QString &pluginName)
{
    return QString("pc_%1_app_%2_%3_%4")
        .arg(pluginName, KDcInfoCDetail::getVersion(), KDcInfoCDetail::getMC(),
             KDcInfoCDetail::getHdid());
}

bool KVireoSketcheryHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        if (auto *page = qobject_cast<KVireoSketcheryPage *>(watched))
            publishThumbnailOf(*page);
    }
    return QObject::eventFilter(watched, event);
}

void KVireoSketcheryHelper::publishThumbnailOf(KVireoSketcheryPage &page)
{
    const QString url = page.currentUrl();
    if (url.isEmpty())
        return;
    const QUrlQuery query{QUrl(url)};
    QString session;
    KEncryptedSessionMgr::instance()->getEncryptedSession(session);
    requestThumbnail(session, query.queryItemValue("file_id"), query.queryItemValue("group_id"),
                     query.queryItemValue("user_id"),
                     page.fileType() == KVireoSketcheryPage::Flow ? "flow" : "mind", "0");
    page.removeEventFilter(this);
}

void KVireoSketcheryHelper::requestThumbnail(const QString &session, const QString &fileId,
                                             const QString &groupId, const QString &userId,
                                             const QString &kind, const QString &parentId)
{
    if (QStringList{session, fileId, groupId, userId, kind, parentId}.contains(QString()))
        return;
    if (!isSignedIn(userId))
        return;
    IKFabelNetWork *network = getFabelNetWork();
    if (!network)
        return;

    const QVariantMap body{{"encrypted_session", session},
                           {"file_id", fileId},
                           {"group_id", groupId},
                           {"parent_id", parentId},
                           {"user_id", userId},
                           {"timestamp", QString::number(QDateTime::currentMSecsSinceEpoch())},
                           {"plgName", kPluginName},
                           {"plgVersion", kPluginName}};
    const QVariantMap header{{"authorization", signAuthorization(body)},
                             {"content-type", "application/json"}};
    const Preview preview{kind, userId, fileId};
    network->request(
        serviceDomainUrl("sketcheryquelmthumb") + "/chart_image/thumb",
        {{"data", toCompactJson(body)}, {"header", header}}, IKFabelNetWork::PlainRequest,
        getModuleName(), getModuleVersion(),
        guarded(this, std::bind_front(&KVireoSketcheryHelper::onThumbnailGenerated, this, preview)),
        failureReporter(this, kGenerate, kind), kGenerate.timeoutMs, IKFabelNetWork::BinaryBody,
        true);
}

void KVireoSketcheryHelper::onThumbnailGenerated(const Preview &preview, const QByteArray &image)
{
    if (!isSignedIn(preview.userId))
        return;
    if (image.isEmpty()) {
        reportStep(kGenerate, preview.kind, -1, "the thumbnail is empty");
        return;
    }
    if (!isPicture(image)) {
        reportStep(kGenerate, preview.kind, -1, "the thumbnail is not a PNG picture");
        return;
    }
    reportStep(kGenerate, preview.kind);
    IKFabelNetWork *network = getFabelNetWork();
    if (!network)
        return;
    network->uploadToObjectStore(
        image, kBucket, objectKey(preview.userId), getModuleName(), getModuleVersion(),
        guarded(this, std::bind_front(&KVireoSketcheryHelper::onPreviewUploaded, this, preview)),
        failureReporter(this, kUpload, preview.kind), kUpload.timeoutMs, kImageFormat, {});
}

void KVireoSketcheryHelper::onPreviewUploaded(const Preview &preview, const QString &storedName)
{
    if (!isSignedIn(preview.userId))
        return;
    reportStep(kUpload, preview.kind);
    const QStringList url{serviceDomainUrl("ostcnnimbyx"), kBucket, objectKey(preview.userId),
                          storedName};
    publishPreviewData(preview.fileId, preview.kind, url.join('/'));
}

void KVireoSketcheryHelper::publishPreviewData(const QString &fileId, const QString &kind,
                                               const QString &previewUrl)
{
    IKFabelNetWork *network = getFabelNetWork();
    if (!network)
        return;

    const QVariantMap fields{
        {"file_id", fileId}, {"data", previewUrl}, {"rmsp", makeRmspValue(kPluginName)}};
    // The service checks the token against an empty list, not against the fields.
    const QVariantMap header{
        {"token", signToken({})}, {"appid", "sketchery"}, {"content-type", "application/json"}};
    const QVariantMap params{{"header", header},
                             {"data", toCompactJson(fields)},
                             {"plgName", kPluginName},
                             {"plgVersion", kPluginName}};
    network->request(
        serviceDomainUrl("fabelapiquelm") + "/proxy/sketchery/popup/v1/data", params,
        IKFabelNetWork::PlainRequest, getModuleName(), getModuleVersion(),
        guarded(this, std::bind_front(&KVireoSketcheryHelper::onPreviewDataPosted, this, kind)),
        failureReporter(this, kAnnounce, kind), kAnnounce.timeoutMs, IKFabelNetWork::TextBody,
        true);
}

void KVireoSketcheryHelper::onPreviewDataPosted(const QString &kind, const QByteArray &answer)
{
    const QByteArray upToZeroByte(answer.constData());
    if (ServiceReply(upToZeroByte)["result"] == "ok")
        reportStep(kAnnounce, kind);
}

QString KVireoSketcheryHelper::signAuthorization(const QVariantMap &fields)
{
    QStringList pairs;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        pairs << it.key() + '=' + it.value().toString();
    const QByteArray digest = QMessageAuthenticationCode::hash(pairs.join('&').toLocal8Bit(),
                                                               zeb::secret("appSecret").toLatin1(),
                                                               QCryptographicHash::Sha256);
    withholdInReports("the app", {zeb::secret("appId"), zeb::secret("appSecret"), digest.toHex()});
    return zeb::secret("appId") + ':' + digest.toHex();
}

QString KVireoSketcheryHelper::signToken(const QVariantMap &fields)
{
    QString text;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        text += percentEncoded(it.key()) + '=' + percentEncoded(it.value().toString());
    text += zeb::secret("previewTokenSalt");
    const QString token = md5Hex(md5Hex(text.toLocal8Bit()).mid(2, 16));
    withholdInReports("the preview token", {zeb::secret("previewTokenSalt"), token});
    return token;
}

QByteArray KVireoSketcheryHelper::toCompactJson(const QVariantMap &fields)
{
    QJsonObject object;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(it.key(), it.value().toString());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
