// Diagrams on the drive: list, create, import, rename and delete.

#include "bridge/kvireosketcheryapi.h"

#include "bridge/scriptcalls.h"
#include "core/pages/kvireosketcherypage.h"
#include "core/services/account.h"
#include "core/services/formencoding.h"
#include "core/services/shellqueries.h"
#include "core/services/storemodules.h"
#include "service/driverequests.h"
#include "service/servicereply.h"

#include <tsulite/app/jsonhelper.h>
#include <vireohost/kvireoapplication.h>
#include <vireohost/services/kvireocloudsvrproxy.h>
#include <vireohost/tabs/kvireotab.h>
#include <vireohost/tabs/kvireotabbar.h>
#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

#include <QRegularExpression>

namespace {

// A drive that never answers would keep the call waiting for ever.
constexpr int kDeleteTimeoutMs = 30000;

QJsonObject failed()
{
    return {{"result", "failed"}};
}

QString cleanedName(QString name)
{
    static const QRegularExpression forbidden(R"([\\/:*?"<>|])");
    return name.replace(forbidden, "_");
}

/// Answers the call when the drive could not take the name.
bool refusesName(KxWebViewJSContext &context, const QString &name)
{
    const QString refusal = nameRefusal(name);
    if (!refusal.isEmpty())
        answer(context, {{"result", kInvalidName}, {"description", refusal}});
    return !refusal.isEmpty();
}

FormFields creationFields(const KxWebViewJSContext &context, const QString &groupId,
                          const QString &name)
{
    return {{"groupid", groupId},
            {"name", name},
            {"sketchery_category", textArg(context, "category", "0")},
            {"sketchery_template", textArg(context, "template")}};
}

bool hasCreated(const ServiceReply &reply)
{
    return !reply.refuses(Qt::CaseSensitive) && !reply.text("id").isEmpty();
}

QJsonObject creationFailure(const ServiceReply &reply)
{
    if (!reply.refuses(Qt::CaseSensitive))
        return failed();
    QJsonObject refusal = reply.refusal("description");
    refusal.insert("logined", isAccountLoggedIn());
    return refusal;
}

/// The answer to a rename or a deletion that did not happen, or nothing when it did.
QJsonObject changeFailure(const QNetworkReply &reply, const ServiceReply &body,
                          const QString &messageKey)
{
    if (body.refuses(Qt::CaseInsensitive))
        return body.refusal(messageKey);
    return hasSucceeded(reply) && body.isObject() ? QJsonObject() : failed();
}

QString withoutExtension(const QString &name)
{
    return name.left(name.lastIndexOf('.'));
}

/// Lets the next tab take the place of the current one.
void offerCurrentTab(const KVireoMainWindow &window)
{
    if (KVireoTab *tab = window.tabBar() ? window.tabBar()->currentTab() : nullptr) {
        tab->setAllowReAttachSubwindow(true);
        tab->reAttachSubPage(nullptr);
    }
}

} // namespace

void KVireoSketcheryAPI::getFiles(KxWebViewJSContext &context)
{
    if (!verifyGroupId({&KVireoSketcheryAPI::getFiles, context}))
        return;
    const QString url =
        groupFilesUrl(m_group.id, textArg(context, "from"), textArg(context, "count"));
    m_fileList = {context, startTask(driveGetParams(url), {})};
}

void KVireoSketcheryAPI::answerFileList(const QByteArray &body)
{
    const ServiceReply reply(body);
    if (!reply.isObject())
        answer(m_fileList.context, failed());
    else if (reply.refuses(Qt::CaseInsensitive))
        answer(m_fileList.context, reply.refusal("msg"));
    else
        answer(m_fileList.context, okAnswer({{"files", reply["files"]}}));
    publishResult(m_fileList.context);
}

void KVireoSketcheryAPI::newFile(KxWebViewJSContext &context)
{
    if (!isReadyToCreate(&KVireoSketcheryAPI::newFile, context))
        return;
    FormFields fields = creationFields(context, m_group.id, cleanedName(textArg(context, "name")));
    fields << FormFields{{"add_name_index", "true"}};
    if (const QString templateId = textArg(context, "def_temp_id"); !templateId.isEmpty())
        fields << FormFields{{"sketchery_def_temp_id", templateId}};
    if (!m_parentId.isEmpty())
        fields << FormFields{{"parentid", m_parentId}};
    m_newFile = startCreation(context, formBody(fields));
}

void KVireoSketcheryAPI::importFile(KxWebViewJSContext &context)
{
    if (!isReadyToCreate(&KVireoSketcheryAPI::importFile, context))
        return;
    const FormFields fields =
        creationFields(context, m_group.id, textArg(context, "name"))
        + FormFields{{"parentid", "0"},
                     {"add_name_index", "true"},
                     {"sketchery_def_temp_id", textArg(context, "def_temp_id")}};
    m_import = startCreation(context, formBody(fields));
}

bool KVireoSketcheryAPI::isReadyToCreate(ScriptMethod method, KxWebViewJSContext &context)
{
    if (refusesName(context, textArg(context, "name")))
        return false;
    IKFabelAccountServices *account = getFabelAccountServices();
    if (account && account->isLoggedIn())
        return verifyGroupId({method, context});
    answer(context,
           {{"result", "failed"}, {"logined", false}, {"description", "user not logined"}});
    return false;
}

KVireoSketcheryAPI::Creation KVireoSketcheryAPI::startCreation(const KxWebViewJSContext &context,
                                                               const QByteArray &form)
{
    const TASKID task =
        startTask(drivePostParams(newEmptyFileUrl(m_group.id), form),
                  {.callback = textArg(context, "callback"), .createsDiagram = true});
    return {{context, task}, m_group.id};
}

void KVireoSketcheryAPI::answerCreation(Creation creation, const QByteArray &body, bool newPage)
{
    const ServiceReply reply(body);
    if (!hasCreated(reply)) {
        answer(creation.context, creationFailure(reply));
        publishResult(creation.context);
        return;
    }
    const QString fileId = reply.text("id");
    answer(creation.context, okAnswer({{"chart_id", reply.text("storeid")}, {"file_id", fileId}}));

    const QPointer<KVireoSketcheryAPI> self(this);
    const bool isFlow = textArg(creation.context, "name").endsWith(".skm");
    newPageForFile(fileId, creation.groupId,
                   isFlow ? KVireoPluginWidget::SketcheryFlow : KVireoPluginWidget::SketcheryMind,
                   newPage);
    if (self) // The new tab may have taken the place of this one.
        publishResult(creation.context);
}

void KVireoSketcheryAPI::failCreation(Creation creation, const QByteArray &body)
{
    if (const ServiceReply reply(body); reply.refuses(Qt::CaseSensitive))
        answer(creation.context, reply.refusal("description"));
    publishResult(creation.context);
}

void KVireoSketcheryAPI::answerReplacedCreation(const Task &task, const QString &path)
{
    if (const ServiceReply reply(task.body); hasCreated(reply))
        finishDownload(task, path);
    else
        answerCallback(task.callback, creationFailure(reply));
}

void KVireoSketcheryAPI::newPageForFile(const QString &fileId, const QString &groupId,
                                        KVireoPluginWidget::WidgetType type, bool newPage)
{
    const KVireoMainWindow *window = KVireoApplication::findRelativeVireoMainWindow(this);
    KVireoCentralArea *area = centralArea();
    if (!area)
        return;
    if (KVireoPage *cloudDocs = area->pageByType(KVireoPluginWidget::CloudDocs))
        QMetaObject::invokeMethod(cloudDocs, "refresh");

    const QJsonObject openParam{{"fileid", fileId},
                                {"groupid", groupId},
                                {"newPage", newPage},
                                {"parentid", m_parentId},
                                {"companyid", m_group.companyId}};
    auto *page = qobject_cast<KVireoSketcheryPage *>(
        area->addPage(type, JsonHelper::convertQJsonToString(openParam), {}));
    if (!page)
        return;

    const QPointer<KVireoSketcheryAPI> self(this);
    if (newPage) {
        connect(page, &KVireoSketcheryPage::sketcheryFileAddCompleted, this,
                &KVireoSketcheryAPI::sketcheryFileAddCompleted);
        offerCurrentTab(*window);
    }
    page->openDocuments({fileId, groupId}, {}, KVireoPage::NoProxy, nullptr, {}, true);
    if (newPage && self)
        emit openSketcheryFile(fileId);
}

void KVireoSketcheryAPI::rename(KxWebViewJSContext &context)
{
    const QString groupId = m_page ? m_page->groupId() : QString();
    if (groupId.isEmpty()) {
        answer(context, {{"result", "failed"}, {"description", "groupid is empty"}});
        return;
    }
    const QString fileId = textArg(context, "fileid");
    const QString url = groupFileUrl(groupId, fileId);
    if (url.isEmpty()) {
        answer(context, failed());
        return;
    }
    if (refusesName(context, textArg(context, "fname")))
        return;
    const QByteArray form =
        formBody({{"groupid", groupId}, {"fileid", fileId}, {"fname", textArg(context, "fname")}});
    const QNetworkRequest request =
        driveRequest(m_network, QNetworkAccessManager::PutOperation, url);
    m_rename = {context, m_network.put(request, form)};
}

void KVireoSketcheryAPI::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_rename.reply)
        return;
    const Rename finished = std::exchange(m_rename, {});
    KxWebViewJSContext context = finished.context;
    if (!finished.account.isCurrent()) {
        answerPlainly(context, failedAnswer(kAccountChanged));
        publishResult(context);
        return;
    }

    const ServiceReply body(reply->readAll());
    if (const QJsonObject failure = changeFailure(*reply, body, "description");
        !failure.isEmpty()) {
        answer(context, failure);
    } else {
        // Without a name in the reply, the tab's title would go blank.
        const QString name = withoutExtension(body["fname"].toString(textArg(context, "fname")));
        answer(context, okAnswer({{"newname", name}}));
        emit titleChanged(name);
        emit renameFile(true);
    }
    publishResult(context);
}

void KVireoSketcheryAPI::del(KxWebViewJSContext &context)
{
    const QString fileId = textArg(context, "fileid");
    if (!fileId.isEmpty() && !verifyGroupId({&KVireoSketcheryAPI::del, context}))
        return;
    const QString url = groupFileUrl(m_group.id, fileId);
    if (url.isEmpty()) {
        answer(context, failed());
        return;
    }

    QNetworkRequest request = driveRequest(m_network, QNetworkAccessManager::DeleteOperation, url);
    request.setTransferTimeout(kDeleteTimeoutMs);
    QNetworkReply *reply = m_network.deleteResource(request);
    // Any number may wait at once, and each reply answers its own call.
    connect(reply, &QNetworkReply::errorOccurred, this, &KVireoSketcheryAPI::error);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, context, account = AccountStamp()]() mutable {
                if (!account.isCurrent()) {
                    answerPlainly(context, failedAnswer(kAccountChanged));
                } else {
                    const ServiceReply body(reply->readAll());
                    const QJsonObject failure = changeFailure(*reply, body, "msg");
                    answer(context, failure.isEmpty() ? okAnswer() : failure);
                }
                publishResult(context);
            });
}

void KVireoSketcheryAPI::error(QNetworkReply::NetworkError)
{
    // A deletion judges its reply when that has finished.
}

void KVireoSketcheryAPI::addToRecentFiles(KxWebViewJSContext &context)
{
    const bool isFlow = textArg(context, "type").compare("flow", Qt::CaseInsensitive) == 0;
    if (m_page)
        m_page->setFileType(isFlow ? KVireoSketcheryPage::Flow : KVireoSketcheryPage::Mind);
    addToRoamingRecords(isFlow ? "sk_flow" : "sk_mind", textArg(context, "fileid"),
                        textArg(context, "title"));
}

void KVireoSketcheryAPI::addToRoamingRecords(const QString &appType, const QString &fileId,
                                             const QString &name)
{
    KVireoCloudSvrProxy *service = cloudSvrProxy();
    if (fileId.isEmpty() || !m_page || !service)
        return;
    service->addRoamingFileRecord(name, fileId, m_page->groupId(), "0", appType, "open", "ok",
                                  nullptr, {});
}
