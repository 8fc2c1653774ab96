#pragma once

#include "bridge/kvireosketcheryapi.h"
#include "core/services/formencoding.h"
#include "tests/support/addontest.h"

#include <tsulite/app/kaccountsdkproxy.h>

inline constexpr char kPrivateGroupRoute[] = "GET /api/groups/private";
inline constexpr char kWorkspacesRoute[] = "GET /compose/v1/users/self/workspaces";
inline constexpr char kCompanyGroupRoute[] = "GET */groups/v1/companies/*";
inline constexpr char kListRoute[] = "GET /api/v3/groups/*/files";
inline constexpr char kCreateRoute[] = "POST /api/v3/groups/*/files/new_empty";
inline constexpr char kRenameRoute[] = "PUT /api/v3/groups/*";
inline constexpr char kDeleteRoute[] = "DELETE *";
inline constexpr char kSessionRoute[] = "GET /api/v3/editor/sketchery/account";
inline constexpr char kUserRecordRoute[] = "GET /userinfo";
inline constexpr char kUploadLinkRoute[] = "POST */upload-link";
inline constexpr char kUploadRoute[] = "PUT /hub/*";
inline constexpr char kUploadFinishRoute[] = "POST */upload-finish";

/// A bridge behind `editor`, and a scripted server on which every request of its succeeds.
class BridgeTest : public AddOnTest
{
protected:
    BridgeTest() { serveEverything(); }

    void serveEverything()
    {
        serveEmptyEditor();
        server.on(kPrivateGroupRoute, json(R"({"result": "ok", "group": {"groupid": "5"}})"));
        server.on(kWorkspacesRoute, json(R"({"workspace": 42})"));
        server.on(kCompanyGroupRoute,
                  json(R"({"groups": [{"type": "corpspecial", "group_id": 6}]})"));
        server.on(kListRoute, json(R"({"files": [{"id": 7}]})"));
        server.on(kCreateRoute, json(R"({"result": "ok", "id": 8, "storeid": "s8"})"));
        server.on(kRenameRoute, json(R"({"fname": "Plan.skm"})"));
        server.on(kDeleteRoute, json(R"({"result": "ok"})"));
        server.on(kUserRecordRoute, json(R"({"data": {}})"));
        server.on(kUploadLinkRoute, uploadLinkTo(server.url("/hub/f1")));
        server.on(kUploadRoute, json("{}"));
        server.on(kUploadFinishRoute, json("{}"));
        server.on("GET /plan.png", bytes("new"));
    }

    static HttpReply uploadLinkTo(const QString &url)
    {
        return json(
            R"({"data": {"file_id": "f1", "upload_link": ")" + url.toUtf8()
            + R"(", "upload_headers": {"content-type": "text/x", "x-amz-acl": "private"}}})");
    }

    /// The bridge of the mind map 7 in the group 5.
    KVireoSketcheryPage *openEditor()
    {
        KVireoSketcheryPage *page = openDiagram();
        bridge = page->findChild<KVireoSketcheryAPI *>();
        editor.listen("done");
        return page;
    }

    /// A bridge that has no page. Without a parent it is the only one in the process.
    void openView(const QString &groupId = {}, QWidget *parent = nullptr)
    {
        view = new KxWebViewContainer(parent);
        bridge = new KVireoSketcheryAPI(view, nullptr, groupId, "0");
        view->setJsObject(bridge);
        view->load(server.url("/editor"));
        editor = PageDriver(view);
        ASSERT_TRUE(editor.waitForPage("/editor"));
        editor.listen("done");
    }

    void TearDown() override { delete view; }

    /// Makes a call that names the callback "done", and waits for what that receives.
    QJsonValue callWithCallback(const QString &method, QJsonObject args)
    {
        editor.listen("done");
        args.insert("callback", "done");
        editor.start(method, args);
        return editor.waitForCallback("done");
    }

    [[nodiscard]] bool waitForRequests(const QString &route, int count = 1)
    {
        return waitFor([&] { return server.requests(route).size() >= count; });
    }

    /// Each group lookup has a network manager of its own, until it has been dealt with.
    [[nodiscard]] bool waitForLookups()
    {
        return waitFor([&] { return !bridge->findChild<QNetworkAccessManager *>(); });
    }

    void switchToCompany(const QString &companyId)
    {
        app->getAccountSDK()->logout();
        setProfileValue("account.ini", "account/companyid", companyId);
        app->getAccountSDK()->login({});
    }

    QPointer<KVireoSketcheryAPI> bridge;
    QPointer<KxWebViewContainer> view;
};

inline QJsonObject failedBecause(const QString &reason)
{
    return {{"result", "failed"}, {"reason", reason}};
}

inline QJsonObject errorBecause(const QString &message)
{
    return {{"result", "error"}, {"errormsg", message}};
}
