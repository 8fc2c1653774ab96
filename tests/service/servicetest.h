#pragma once

#include "service/kvireosketcheryhelper.h"
#include "tests/support/addontest.h"

#include <tsulite/app/kaccountsdkproxy.h>

class ServiceTest : public AddOnTest
{
protected:
    /// Runs `check` once for each way in which the service `key` can let a request down.
    void forEachFault(const QString &key, const QString &route, const std::function<void()> &check)
    {
        const std::pair<const char *, HttpReply> faults[] = {
            {"status 500", {500, "Internal Server Error", "text/plain"}},
            {"empty body", json("")},
            {"garbage", json("\xff\xfe<html>")},
            {"wrong shape", json(R"([{"result": "ok"}])")},
            {"cut short", cutOffAfter(12, R"({"result": "ok", "name": "a", "fname": "a"})")}};
        for (const auto &[name, reply] : faults) {
            SCOPED_TRACE(name);
            server.on(route, reply);
            check();
        }
        SCOPED_TRACE("refused connection");
        setDomain(key, ScriptedServer::refusingUrl());
        check();
        setDomain(key, server.url());
    }

    /// Waits until all that has been asked of the drive and the store network is handled.
    [[nodiscard]] bool waitUntilIdle() const
    {
        return waitFor(
            [this] { return drive->children().isEmpty() && !app->findChild<KDownloadTask *>(); });
    }

    void changeAccount()
    {
        setProfileValue("account.ini", "account/userid", "2002");
        setProfileValue("account.ini", "account/cookie", "quelm_sid=next-user");
        emit app->getAccountSDK()->currentAccountChanged();
    }

    KVireoSketcheryHelper *const drive = KVireoSketcheryHelper::instance();
};
