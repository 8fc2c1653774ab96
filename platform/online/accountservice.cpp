#include "online/account.h"
#include "online/services.h"

#include <QJsonArray>

namespace online {

void addAccountService(Router &router)
{
    router.get("/api/v3/editor/sketchery/account", [](const Request &request) {
        const Account account = Account::byCookie(request);
        return Reply::ok({{"accountid", account.userId}, {"encrypted_session", account.session()}});
    });

    const auto userRecord = [](const Request &request) {
        const Account account = Account::byCookie(request);
        const QJsonObject vip{{"name", "Registered user"},
                              {"memberid", 10},
                              {"expire_time", 0},
                              {"has_ad", 0},
                              {"enabled", QJsonArray()}};
        return Reply::ok({{"data", QJsonObject{{"userid", account.userId},
                                               {"nickname", account.nickname},
                                               {"pic", ""},
                                               {"vip", vip}}}});
    };
    router.get("/userinfo", userRecord);
    router.get("/proxy/client/user/v1/all_info_v6", userRecord);

    router.get(
        "/proxy/fabel/partner.php/api/startup/v2/pro_recommend/profession_v2", [](const Request &) {
            return Reply::ok(
                {{"data", QJsonObject{{"tag", "general"}, {"group", QJsonArray{"office"}}}}});
        });

    router.get("/compose/v1/users/self/workspaces", [](const Request &request) {
        return Reply::ok({{"workspace", Account::byCookie(request).companyId}});
    });

    router.get("/api/groups/private", [](const Request &request) {
        Account::byCookie(request);
        return Reply::ok({{"group", QJsonObject{{"groupid", QString::number(kPersonalGroup)}}}});
    });

    // The clients send two slashes here.
    router.get(
        // The address has two slashes, of which QtNetwork sends one.
        R"(//?groups/v1/companies/(\d+)/users/self/groups/private)", [](const Request &request) {
            if (Account::byCookie(request).companyId != request.part(1).toLongLong())
                throw Refusal{403, "notCompanyMember", "You are not a member of this company."};
            return Reply::ok({{"groups", QJsonArray{QJsonObject{{"type", "corpspecial"},
                                                                {"group_id", kCompanyGroup}}}}});
        });
}

} // namespace online
