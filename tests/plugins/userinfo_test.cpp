/*
 * Asks the account plug-in for the state of the user and switches the account while the answer is
 * still held back at the server. The query must then end with an error in place of the state, and
 * nothing may be kept for later questions.
 */
#include "tests/support/suitetest.h"

#include <kfabelbase/ikfabeluserinfo.h>
#include <tsulite/app/kaccountsdkproxy.h>
#include <zeb/pluginconfig.h>

#include <QLibrary>

#include <optional>

namespace {

class UserInfo : public SuiteTest
{
protected:
    // Registers the consumer "test", the name that ask uses, with the scripted server as the
    // source of its state.
    UserInfo()
    {
        userInfo = reinterpret_cast<IKFabelUserInfo *(*)()>(
            zeb::loadPluginModule("kfabelbase", {})->resolve("GetFabelUserInfo"))();
        userInfo->registerConsumer({"test", "test", "1.0", {}, {}, {server.url("/state")}});
    }

    /// Asks; the answer arrives in `answer`.
    void ask(bool forceUpdate)
    {
        // Without this, waiting for an answer would end at once with the previous one.
        answer.reset();
        userInfo->queryAccountState(
            "test", [this](const IUserInfoQueryResult &result) { answer = result; }, forceUpdate);
    }

    IKFabelUserInfo *userInfo = nullptr;
    std::optional<IUserInfoQueryResult> answer;
};

TEST_F(UserInfo, TheStateOfThePreviousUserReachesNobody)
{
    const std::pair<const char *, HttpReply> replies[] = {{"answered", json("free")},
                                                          {"refused", json("sorry", 500)}};
    for (const auto &[name, reply] : replies) {
        SCOPED_TRACE(name);
        Gate gate;
        server.on("GET /state", heldBy(gate, reply));
        ask(true);
        // The switch must come after the request has left; otherwise the query could already
        // belong to the new user.
        ASSERT_TRUE(waitFor([&] { return !server.requests("GET /state").isEmpty(); }));

        // The profile is changed first, since the signal only tells listeners to look again.
        setProfileValue("account.ini", "account/userid", "2002");
        emit app->getAccountSDK()->currentAccountChanged();
        gate.open();
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->errorCode, -1);
        EXPECT_EQ(answer->state, "");
        EXPECT_EQ(answer->responseInfo["description"], "the account has changed");
        // Back to the first user, so that the next pass begins like this one.
        setProfileValue("account.ini", "account/userid", "1001");
        emit app->getAccountSDK()->currentAccountChanged();
    }

    // Nor was it kept for the next user: the next question goes to the service.
    server.on("GET /state", json("member"));
    // Asked without forcing an update, so a kept "free" could be returned here and would show.
    ask(false);
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->state, "member");
}

} // namespace
